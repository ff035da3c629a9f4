/*
 * Each public call puts its arguments in a request on its own stack, and runStep passes that
 * request with a step function to runOnCurrentProfile. The step works on the profile it is given
 * and leaves its outcome in the request, which runStep reads afterwards. The request only borrows
 * the caller's strings, so they must stay valid until the step is done.
 */
#include "integration/firewall/authorized_applications.h"

#include "integration/firewall/firewall_classes.h"
#include "integration/firewall/firewall_profile.h"
#include "windows/com.h"

namespace kmx {

namespace {

// Runs on the worker thread, holding the current profile.
void addStep(void* argument, INetFwProfile* profile) {
    auto& request = *static_cast<AuthorizedApplicationRequest*>(argument);
    ComPtr<INetFwAuthorizedApplications> applications;
    ComPtr<INetFwAuthorizedApplication> application;
    Bstr imagePath(request.imagePath);
    Bstr displayName(request.displayName);
    HRESULT hr = profile->get_AuthorizedApplications(applications.receive());
    // Later calls run only while hr is a success, so the first failure skips the rest and is the
    // one reported.
    if (SUCCEEDED(hr))
        hr = ::CoCreateInstance(kClsidNetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                                kIidINetFwAuthorizedApplication, application.receiveVoid());
    if (SUCCEEDED(hr)) hr = application->put_ProcessImageFileName(imagePath.get());
    if (SUCCEEDED(hr)) hr = application->put_Name(displayName.get());
    if (SUCCEEDED(hr))
        hr = application->put_Enabled(request.enabled ? VARIANT_TRUE : VARIANT_FALSE);
    // Added last, so a refused property leaves the list unchanged.
    if (SUCCEEDED(hr)) hr = applications->Add(application.get());
    // A failure of 0x80070005 becomes 5.
    request.result = SUCCEEDED(hr) ? 0 : failureCode(hr);
}

void removeStep(void* argument, INetFwProfile* profile) {
    auto& request = *static_cast<AuthorizedApplicationRequest*>(argument);
    ComPtr<INetFwAuthorizedApplications> applications;
    HRESULT hr = profile->get_AuthorizedApplications(applications.receive());
    if (FAILED(hr)) {
        request.result = failureCode(hr);
        return;
    }
    Bstr imagePath(request.imagePath);
    // An empty path ends here too, with the same code as a failed allocation.
    if (imagePath.length() == 0) {
        request.result = ERROR_OUTOFMEMORY;
        return;
    }
    hr = applications->Remove(imagePath.get());
    request.result = SUCCEEDED(hr) ? 0 : failureCode(hr);
}

int runStep(void (*step)(void*, INetFwProfile*), AuthorizedApplicationRequest& request) {
    if (!firewallApiSupported()) return ERROR_NOT_SUPPORTED;
    FirewallProfileTask task;
    task.callback = step;
    task.argument = &request;
    runOnCurrentProfile(task);
    // The result starts at 0, so without this test a step that never ran would pass for a success.
    if (!task.profileReached) return ERROR_INTERNAL_ERROR;
    return static_cast<int>(request.result);
}

}  // namespace

int addAuthorizedApplication(const wchar_t* imagePath, const wchar_t* displayName, bool enabled) {
    AuthorizedApplicationRequest request;
    request.imagePath = imagePath;
    request.displayName = displayName;
    request.enabled = enabled;
    return runStep(&addStep, request);
}

int removeAuthorizedApplication(const wchar_t* imagePath) {
    AuthorizedApplicationRequest request;
    request.imagePath = imagePath;
    return runStep(&removeStep, request);
}

}  // namespace kmx

#include "integration/printing/remote_system.h"

#include <windows.h>
#include <winnetwk.h>

#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "export/common/basicdll.h"
#include "foundation/ascii.h"
#include "foundation/proc_address.h"

namespace kmx {

namespace {

constexpr DWORD kDescriptionBytes = 261;

}  // namespace

RemoteSystem::RemoteSystem(const std::string& systemName) : systemName(asciiLower(systemName)) {}

int RemoteSystem::verifyShare(const std::string& shareName) const {
    return checkPrinterResource("\\\\" + systemName + "\\" + shareName);
}

int checkPrinterResource(const std::string& uncName) {
    std::string remoteName = uncName;
    NETRESOURCEA resource = {};
    resource.lpRemoteName = &remoteName[0];
    // NETRESOURCEA first, then the strings it points to; the record must be aligned for it.
    alignas(NETRESOURCEA) char description[kDescriptionBytes] = {};
    DWORD size = sizeof description;
    LPSTR systemPart = nullptr;

    BasicDll<DllHandler> mpr("mpr.dll");
    using GetResourceInformation = DWORD(WINAPI*)(LPNETRESOURCEA, LPVOID, LPDWORD, LPSTR*);
    auto getInformation =
        procAs<GetResourceInformation>(mpr.getProcAddress("WNetGetResourceInformationA"));
    const DWORD answer = getInformation(&resource, description, &size, &systemPart);
    if (answer == ERROR_SUCCESS &&
        reinterpret_cast<const NETRESOURCEA*>(description)->dwType != RESOURCETYPE_PRINT)
        return ERROR_BAD_DEV_TYPE;
    return static_cast<int>(answer);
}

int verifySharedPrinter(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string system, share;
    if (!getTag(params, "SYSTEMNAME", system) || !getTag(params, "SHARENAME", share))
        return ERROR_INVALID_PARAMETER;
    return RemoteSystem(system).verifyShare(share);
}

}  // namespace kmx

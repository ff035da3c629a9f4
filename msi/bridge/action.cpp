#include "action.h"

#include "action_text.h"
#include "installer_session.h"
#include "private_folder.h"
#include "resource_names.h"

#include "foundation/exception.h"

#include <string>

// The bridge's own image, from the linker: GetModuleHandleEx would keep it off Windows before XP.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace kmxmsi {

namespace {

struct Embedded {
    const void* bytes = nullptr;
    DWORD size = 0;
};

HMODULE bridgeModule() {
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

bool findEmbedded(const char* name, Embedded& file) {
    const HMODULE module = bridgeModule();
    const HRSRC found = ::FindResourceA(module, name, RT_RCDATA);
    if (!found) return false;
    const HGLOBAL loaded = ::LoadResource(module, found);
    file.bytes = loaded ? ::LockResource(loaded) : nullptr;
    file.size = ::SizeofResource(module, found);
    return file.bytes != nullptr;
}

const char* kindOf(MSIHANDLE install, bool inScript) {
    if (!inScript) return "immediate";
    if (::MsiGetMode(install, MSIRUNMODE_ROLLBACK)) return "rollback";
    if (::MsiGetMode(install, MSIRUNMODE_COMMIT)) return "commit";
    return "deferred";
}

// The call in the action's own folder; the folder and its files go before the result is told.
CallResult callFromPrivateFolder(const char* exportName, Shape shape, const std::string& params,
                                 bool& clientBound) {
    CallResult result;
    Embedded library, client;
    if (!findEmbedded(KMXMSI_LIBRARY_RESOURCE, library)) {
        result.code = ERROR_RESOURCE_NAME_NOT_FOUND;
        result.failure = "the bridge holds no library";
        return result;
    }
    clientBound = findEmbedded(KMXMSI_CLIENT_RESOURCE, client);
    PrivateFolder folder;
    DWORD error = folder.create();
    if (error == 0) error = folder.write(KMXMSI_LIBRARY_FILE, library.bytes, library.size);
    // The library loads its client library from its own folder.
    if (error == 0 && clientBound)
        error = folder.write(KMXMSI_CLIENT_FILE, client.bytes, client.size);
    if (error != 0) {
        result.code = static_cast<int>(error);
        result.failure = "cannot write the library to a private folder " + folder.path();
        return result;
    }
    return callExport(folder.path() + '\\' + KMXMSI_LIBRARY_FILE, exportName, shape, params);
}

bool answersBuffer(Shape shape) {
    return shape == Shape::ParamsText || shape == Shape::ParamsBytes || shape == Shape::Text;
}

}  // namespace

UINT runAction(MSIHANDLE install, const char* exportName, Shape shape) {
    try {
        const InstallerSession session(install);
        const bool inScript = session.inScript();
        const ActionInput input = parseActionInput(session.actionData(exportName));

        bool clientBound = false;
        const CallResult result = callFromPrivateFolder(exportName, shape, input.params, clientBound);
        const std::string output = shape == Shape::ParamsBytes ? hexOf(result.output) : result.output;

        std::string line = callLine(exportName, result.code, kmx::systemErrorText(result.code)) + " (" +
                           kindOf(install, inScript) + ", data " + withPinHidden(input.params) + ")";
        if (!result.failure.empty()) line += "; " + result.failure;
        if (answersBuffer(shape) && result.code == 0) line += "; output " + withPinHidden(output);
        session.log(line);
        // The library's own 126: it found no client library beside itself.
        if (result.code == ERROR_MOD_NOT_FOUND && result.failure.empty() && !clientBound)
            session.log(std::string(exportName) + ": no client library " KMXMSI_CLIENT_FILE
                        " is bound into this bridge; bind the product's with kmxmsi-bind");

        if (!inScript) {
            session.setProperty(std::string(exportName) + "_CODE", std::to_string(result.code));
            if (answersBuffer(shape)) session.setProperty(std::string(exportName) + "_OUT", output);
        }
        if (result.code == 0) return ERROR_SUCCESS;
        if (input.ignoreFailure) {
            session.log(std::string(exportName) + ": failure ignored (KMXIGNOREFAILURE)");
            return ERROR_SUCCESS;
        }
        return ERROR_INSTALL_FAILURE;
    } catch (...) {
        // Nothing may unwind into the installer.
        return ERROR_INSTALL_FAILURE;
    }
}

}  // namespace kmxmsi

#include "action.h"

#include "action_text.h"
#include "installer_session.h"
#include "private_folder.h"
#include "resource_names.h"

#include "foundation/exception.h"
#include "windows/ansi_text.h"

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

// File names are ASCII.
std::wstring wide(const char* ascii) {
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

// Text the library answered, in the installer's code page, for the log and the properties.
// The library only answers text it could convert, so this fails only on a broken answer:
// that is shown as hex rather than lost.
std::wstring shown(const std::string& text) {
    try {
        return kmx::wideFromAnsi(text);
    } catch (const kmx::Exception&) {
        return L"(not text of the code page) " + kmx::wideFromAnsi(hexOf(text));
    }
}

// The call in the action's own folder; the folder and its files go before the result is told.
CallResult callFromPrivateFolder(const char* exportName, Shape shape, const std::string& params,
                                 bool& clientBound) {
    CallResult result;
    Embedded library, client;
    if (!findEmbedded(KMXMSI_LIBRARY_RESOURCE, library)) {
        result.code = ERROR_RESOURCE_NAME_NOT_FOUND;
        result.failure = L"the bridge holds no library";
        return result;
    }
    clientBound = findEmbedded(KMXMSI_CLIENT_RESOURCE, client);
    PrivateFolder folder;
    DWORD error = folder.create();
    if (error == 0) error = folder.write(wide(KMXMSI_LIBRARY_FILE), library.bytes, library.size);
    // The library loads its client library from its own folder.
    if (error == 0 && clientBound)
        error = folder.write(wide(KMXMSI_CLIENT_FILE), client.bytes, client.size);
    if (error != 0) {
        result.code = static_cast<int>(error);
        result.failure = L"cannot write the library to a private folder " + folder.path();
        return result;
    }
    return callExport(folder.path() + L'\\' + wide(KMXMSI_LIBRARY_FILE), exportName, shape,
                      params);
}

// The export's parameters in the installer's code page, as the library takes them: through the
// library's own conversion, which refuses (1113) what the code page cannot hold, so that a path
// is never handed over with a '?' or a look-alike in place of a character.
CallResult callWithData(const char* exportName, Shape shape, const std::wstring& data,
                        bool& clientBound) {
    std::string params;
    try {
        params = kmx::ansiFromWide(data);
    } catch (const kmx::Exception& e) {
        CallResult refused;
        refused.code = e.getErrorCode();
        refused.failure = L"the data holds characters that code page " +
                          decimalText(static_cast<long>(::GetACP())) + L" cannot hold; the library was not called";
        return refused;
    }
    return callFromPrivateFolder(exportName, shape, params, clientBound);
}

using kmx::answersBuffer;

}  // namespace

UINT runAction(MSIHANDLE install, const char* exportName, Shape shape) {
    try {
        const InstallerSession session(install);
        const ActionKind kind = session.kind();
        const ActionInput input = parseActionInput(session.actionData(exportName));
        const std::wstring name = wide(exportName);

        bool clientBound = false;
        const CallResult result = callWithData(exportName, shape, input.params, clientBound);
        const std::wstring output =
            shape == Shape::ParamsBytes ? wide(hexOf(result.output).c_str()) : shown(result.output);

        std::wstring line =
            shown(callLine(exportName, result.code, kmx::systemErrorText(result.code))) + L" (" +
            wide(nameOf(kind)) + L", data " + withPinHidden(input.params) + L")";
        if (!result.failure.empty()) line += L"; " + result.failure;
        if (answersBuffer(shape) && result.code == 0) line += L"; output " + withPinHidden(output);
        session.log(line);
        // The library's own 126 from an export that needs the client library: it found none
        // beside itself. Other exports' 126 is about a system library.
        if (result.code == ERROR_MOD_NOT_FOUND && result.failure.empty() && !clientBound &&
            usesClientLibrary(exportName))
            session.log(name + L": no client library " + wide(KMXMSI_CLIENT_FILE) +
                        L" is bound into this bridge; bind the product's with kmxmsi-bind");

        if (kind == ActionKind::Immediate) {
            session.setProperty(std::string(exportName) + "_CODE", decimalText(result.code));
            if (answersBuffer(shape)) session.setProperty(std::string(exportName) + "_OUT", output);
        }
        if (result.code == 0) return ERROR_SUCCESS;
        if (input.ignoreFailure) {
            session.log(name + L": failure ignored (KMXIGNOREFAILURE)");
            return ERROR_SUCCESS;
        }
        return ERROR_INSTALL_FAILURE;
    } catch (...) {
        // Nothing may unwind into the installer.
        return ERROR_INSTALL_FAILURE;
    }
}

UINT runRollbackAction(MSIHANDLE install, const char* entryName, const char* exportName,
                       Shape shape) {
    try {
        const InstallerSession session(install);
        const ActionKind kind = session.kind();
        if (kind == ActionKind::Rollback) return runAction(install, exportName, shape);
        const wchar_t* article = kind == ActionKind::Immediate ? L"an " : L"a ";
        session.log(wide(entryName) + L" ran as " + article + wide(nameOf(kind)) +
                    L" action, not as a rollback action: its CustomAction row's Type lacks the "
                    L"rollback bits (1024 + 256; wixl compiles Execute=\"rollback\" as "
                    L"immediate). Build the package with kmx-wixl, which sets them; nothing was "
                    L"changed");
        return ERROR_INSTALL_FAILURE;
    } catch (...) {
        return ERROR_INSTALL_FAILURE;
    }
}

}  // namespace kmxmsi

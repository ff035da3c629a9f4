#include "windows/wide_load.h"

#include "foundation/exception.h"
#include "foundation/library_load.h"
#include "foundation/module_path.h"
#include "windows/ansi_text.h"
#include "windows/wide_or_ansi.h"

namespace kmx {

namespace {

bool isStub() {
    return ::GetLastError() == ERROR_CALL_NOT_IMPLEMENTED;
}

// An ANSI answer of the stubs' systems in UTF-16; false with 1113 as the thread's last error when
// it is no text of the code page.
bool widePath(const std::string& path, std::wstring& wide) {
    try {
        wide = wideFromAnsi(path);
        return true;
    } catch (const Exception& e) {
        ::SetLastError(static_cast<DWORD>(e.getErrorCode()));
        return false;
    }
}

}  // namespace

bool moduleFileNameWide(HMODULE module, std::wstring& path) {
    // As with the ANSI call, a name that fills the buffer may come back unterminated (XP and
    // earlier): the count says where it ends.
    wchar_t buffer[MAX_PATH + 1] = {};
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = systemLoaderCalls.moduleFileName(module, buffer, MAX_PATH);
    if (n != 0) {
        path.assign(buffer, n < MAX_PATH ? n : MAX_PATH);
        return true;
    }
    if (!isStub()) return false;
    std::string ansi;
    return moduleFileName(module, ansi) && widePath(ansi, path);
}

std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool fileExists(const std::wstring& path) {
    const DWORD attributes = withPath(
        path, [](const wchar_t* wide) { return systemLoaderCalls.fileAttributes(wide); },
        [](const char* ansi) { return ::GetFileAttributesA(ansi); });
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool systemLibraryPath(const std::wstring& name, std::wstring& path) {
    wchar_t folder[MAX_PATH + 1] = {};
    ::SetLastError(ERROR_SUCCESS);
    const UINT n = systemLoaderCalls.systemDirectory(folder, MAX_PATH);
    if (n == 0 && isStub()) {
        std::string ansi;
        if (!systemLibraryPath(std::string(), ansi) || !widePath(ansi, path)) return false;
        path += name;
        return true;
    }
    if (n == 0 || n >= MAX_PATH) {
        if (n != 0 || ::GetLastError() == 0) ::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    path.assign(folder, n);
    if (path.back() != L'\\') path += L'\\';
    path += name;
    return true;
}

HMODULE loadLibraryAt(const std::wstring& fullPath) {
    if (!isFullPath(fullPath)) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return withPath(
        fullPath,
        [](const wchar_t* wide) {
            HMODULE loaded =
                systemLoaderCalls.loadLibraryEx(wide, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            if (loaded || ::GetLastError() != ERROR_INVALID_PARAMETER) return loaded;
            // A system that refuses the flag still loads exactly this file by its full path;
            // only the libraries it imports are then looked for the standard way.
            return systemLoaderCalls.loadLibraryEx(wide, nullptr, 0);
        },
        [](const char* ansi) { return loadLibraryAt(std::string(ansi)); });
}

}  // namespace kmx

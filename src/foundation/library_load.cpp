#include "foundation/library_load.h"

namespace kmx {

namespace {

// Only the backslash: the loader takes a full path as it is, and documents no other separator.
template <class Char>
bool isSlash(Char c) {
    return c == '\\';
}

template <class Text>
bool isFullPathOf(const Text& path) {
    const bool drive = path.size() >= 3 &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && isSlash(path[2]);
    const bool unc = path.size() >= 3 && isSlash(path[0]) && isSlash(path[1]) && !isSlash(path[2]);
    return drive || unc;
}

}  // namespace

bool isFullPath(const std::string& path) {
    return isFullPathOf(path);
}

bool isFullPath(const std::wstring& path) {
    return isFullPathOf(path);
}

bool fileExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool systemLibraryPath(const std::string& name, std::string& path) {
    char folder[MAX_PATH + 1] = {};
    const UINT n = ::GetSystemDirectoryA(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        if (n != 0 || ::GetLastError() == 0) ::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    path.assign(folder, n);
    if (!isSlash(path.back())) path += '\\';
    path += name;
    return true;
}

HMODULE loadLibraryAt(const std::string& fullPath) {
    if (!isFullPath(fullPath)) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE loaded = ::LoadLibraryExA(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (loaded || ::GetLastError() != ERROR_INVALID_PARAMETER) return loaded;
    // A system that refuses the flag still loads exactly this file by its full path; only the
    // libraries it imports are then looked for the standard way.
    return ::LoadLibraryA(fullPath.c_str());
}

}  // namespace kmx

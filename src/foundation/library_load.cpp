#include "foundation/library_load.h"

#include <type_traits>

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

namespace {

// The system calls of one text width: the ANSI ones for std::string, the wide ones for
// std::wstring.
struct AnsiCalls {
    static DWORD attributes(const char* path) { return ::GetFileAttributesA(path); }
    static UINT systemFolder(char* folder, UINT size) { return ::GetSystemDirectoryA(folder, size); }
    static HMODULE load(const char* path, DWORD flags) { return ::LoadLibraryExA(path, nullptr, flags); }
};
struct WideCalls {
    static DWORD attributes(const wchar_t* path) { return ::GetFileAttributesW(path); }
    static UINT systemFolder(wchar_t* folder, UINT size) { return ::GetSystemDirectoryW(folder, size); }
    static HMODULE load(const wchar_t* path, DWORD flags) { return ::LoadLibraryExW(path, nullptr, flags); }
};
template <class Text>
using CallsFor = typename std::conditional<std::is_same<Text, std::string>::value, AnsiCalls,
                                           WideCalls>::type;

template <class Text>
bool fileExistsAt(const Text& path) {
    const DWORD attributes = CallsFor<Text>::attributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

template <class Text>
bool systemLibraryPathOf(const Text& name, Text& path) {
    typename Text::value_type folder[MAX_PATH + 1] = {};
    const UINT n = CallsFor<Text>::systemFolder(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        if (n != 0 || ::GetLastError() == 0) ::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    path.assign(folder, n);
    if (!isSlash(path.back())) path += '\\';
    path += name;
    return true;
}

template <class Text>
HMODULE loadLibraryOf(const Text& fullPath) {
    if (!isFullPath(fullPath)) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE loaded = CallsFor<Text>::load(fullPath.c_str(), LOAD_WITH_ALTERED_SEARCH_PATH);
    if (loaded || ::GetLastError() != ERROR_INVALID_PARAMETER) return loaded;
    // A system that refuses the flag still loads exactly this file by its full path; only the
    // libraries it imports are then looked for the standard way.
    return CallsFor<Text>::load(fullPath.c_str(), 0);
}

}  // namespace

bool fileExists(const std::string& path) {
    return fileExistsAt(path);
}
bool fileExists(const std::wstring& path) {
    return fileExistsAt(path);
}

bool systemLibraryPath(const std::string& name, std::string& path) {
    return systemLibraryPathOf(name, path);
}
bool systemLibraryPath(const std::wstring& name, std::wstring& path) {
    return systemLibraryPathOf(name, path);
}

HMODULE loadLibraryAt(const std::string& fullPath) {
    return loadLibraryOf(fullPath);
}
HMODULE loadLibraryAt(const std::wstring& fullPath) {
    return loadLibraryOf(fullPath);
}

}  // namespace kmx

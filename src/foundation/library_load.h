// Loading a library at run time by its full path only. A bare name would let Windows' search
// decide: the program's folder (an installer's download folder), the current directory and every
// folder on PATH come before or after the system's own, and an installer runs elevated. So every
// run-time load names its folder: this library's own for the product's libraries, the system
// folder for the system's.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// "C:\..." or "\\server\...": a path the loader takes as it is, searching nothing.
bool isFullPath(const std::string& path);
bool isFullPath(const std::wstring& path);

// True when `path` names a file (not a folder).
bool fileExists(const std::string& path);
bool fileExists(const std::wstring& path);

// The loader's answer for a file that is not there (126, or 2 and 3 from older systems).
inline bool isMissingFile(DWORD error) {
    return error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
           error == ERROR_PATH_NOT_FOUND;
}

// `name` in the system folder (GetSystemDirectory; a 32-bit process on 64-bit Windows is
// redirected from there to the 32-bit system files as usual). False with the thread's last error
// when the system cannot tell its folder.
bool systemLibraryPath(const std::string& name, std::string& path);
bool systemLibraryPath(const std::wstring& name, std::wstring& path);

// Loads the library at `fullPath` with LOAD_WITH_ALTERED_SEARCH_PATH, so that the libraries it
// imports are looked for beside it first rather than beside the program. Null with the thread's
// last error on failure; ERROR_MOD_NOT_FOUND (126) for a path that is not full, which is never
// searched for.
HMODULE loadLibraryAt(const std::string& fullPath);
// The same for a path in UTF-16, which keeps every character of a folder's name (the ANSI calls
// turn one outside the code page into '?'). The wide calls are stubs on 95, 98 and Me
// (ERROR_CALL_NOT_IMPLEMENTED): there only the ANSI forms work.
HMODULE loadLibraryAt(const std::wstring& fullPath);

}  // namespace kmx

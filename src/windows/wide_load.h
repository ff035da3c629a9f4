// Loading a library beside this one when a folder on the way holds characters outside the ANSI
// code page (a user name in the temp folder, a folder an installer author named). The ANSI calls
// hand such a character back as '?', and a file under that name is never found; so the path
// stays UTF-16 from the module's own name to the load. Only where the wide calls are stubs (95,
// 98 and Me answer ERROR_CALL_NOT_IMPLEMENTED; their file names are in the code page anyway) do
// the same steps go through the ANSI calls, by the one text conversion.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// The wide calls these steps make, reached through one table (wide_load_calls.cpp names the
// system's own); a test program that defines `systemLoaderCalls` itself leaves that file out of
// its link and can make the calls stubs, as 95, 98 and Me have them.
struct LoaderCalls {
    DWORD(WINAPI* moduleFileName)(HMODULE module, LPWSTR name, DWORD size);
    HMODULE(WINAPI* loadLibraryEx)(LPCWSTR path, HANDLE reserved, DWORD flags);
    DWORD(WINAPI* fileAttributes)(LPCWSTR path);
    UINT(WINAPI* systemDirectory)(LPWSTR folder, UINT size);
};

extern const LoaderCalls systemLoaderCalls;

// True and the full path of `module`; false with the thread's last error set when the system
// cannot tell it. A name longer than MAX_PATH comes back cut at MAX_PATH.
bool moduleFileNameWide(HMODULE module, std::wstring& path);

// The part of `path` after its last backslash.
std::wstring fileNameOf(const std::wstring& path);

// True when `path` names a file (not a folder).
bool fileExists(const std::wstring& path);

// `name` in the system folder; false with the thread's last error when the system cannot tell it.
bool systemLibraryPath(const std::wstring& name, std::wstring& path);

// As loadLibraryAt of library_load.h, for a path in UTF-16: by full path only (126 for one that
// is not full), LOAD_WITH_ALTERED_SEARCH_PATH.
HMODULE loadLibraryAt(const std::wstring& fullPath);

}  // namespace kmx

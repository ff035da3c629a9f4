/*
 * Builds the paths the tests use from the folder of the running program, the build's library file
 * name and the temporary folder.
 */
#include "support/paths.h"

#include <windows.h>

namespace kmxtest {

std::string binDir() {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    // The + 1 keeps the backslash: "C:\t\a.exe" gives "C:\t\". Without a backslash npos + 1 wraps
    // to 0 and the result is empty.
    return dir.substr(0, dir.find_last_of('\\') + 1);
}

std::string libraryPath() {
    return binDir() + KMX_DLL_FILE;
}

std::string clientLibraryName() {
    return std::string(KMX_DLL_FILE).substr(0, 4) + "dvcm.dll";
}

std::string clientLibraryPath() {
    return binDir() + clientLibraryName();
}

std::string tempPath(const std::string& name) {
    char folder[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

}  // namespace kmxtest

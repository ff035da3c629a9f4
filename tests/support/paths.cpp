#include "support/paths.h"

#include <windows.h>

namespace kmxtest {

std::string binDir() {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of('\\') + 1);
}

std::string libraryPath() {
    return binDir() + KMX_DLL_FILE;
}

}  // namespace kmxtest

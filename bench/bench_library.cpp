#include "bench_library.h"

#include <windows.h>

#include "support/paths.h"

namespace kmxbench {

namespace {

// The demo devices, remembering to a file of this run's own and keeping no journal: a journal
// line per call would cost more than the calls measured.
void prepareSimulator() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string state =
        std::string(temp) + "kmxbench-" + std::to_string(::GetCurrentProcessId()) + ".json";
    ::DeleteFileA(state.c_str());
    ::SetEnvironmentVariableA("KMX_SIM_STATE", state.c_str());
    ::SetEnvironmentVariableA("KMX_SIM_SCENARIO", nullptr);
    ::SetEnvironmentVariableA("KMX_SIM_JOURNAL", nullptr);
}

}  // namespace

const kmxtest::LoadedLibrary& benchLibrary() {
    static const kmxtest::LoadedLibrary library = [] {
        prepareSimulator();
        return kmxtest::LoadedLibrary();
    }();
    return library;
}

const std::string& clientLibraryPath() {
    static const std::string path =
        kmxtest::binDir() + std::string(KMX_DLL_FILE).substr(0, 4) + "dvcm.dll";
    return path;
}

}  // namespace kmxbench

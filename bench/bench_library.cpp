#include "bench_library.h"

#include <windows.h>

#include "support/paths.h"

namespace kmxbench {

namespace {

// The demo devices, remembering to a file of this run's own and keeping no journal: a journal
// line per call would cost more than the calls measured.
void prepareSimulator() {
    const std::string state =
        kmxtest::tempPath("kmxbench-" + std::to_string(::GetCurrentProcessId()) + ".json");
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
    static const std::string path = kmxtest::clientLibraryPath();
    return path;
}

}  // namespace kmxbench

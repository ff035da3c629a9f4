/*
 * Gives a test its own folder with a scenario and points three environment variables at the files
 * in it. The old values are saved on construction and put back on destruction, so nested objects
 * must end in reverse order. The journal is read afresh from disk on each request, and counting
 * works on those lines. A separate type keeps a copied file for the length of a scope.
 */
#include "support/simulator.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

#include "support/paths.h"

namespace kmxtest {

namespace {

std::string uniqueFolder() {
    // Sets apart several folders made within one test; the process id sets apart programs running
    // at once.
    static int serial = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "none";
    // Parameterised tests have a slash in their names, which Windows would take for a folder
    // separator.
    for (char& c : name)
        if (c == '/') c = '_';
    return tempPath("kmxsim-" + std::to_string(::GetCurrentProcessId()) + "-" +
                    std::to_string(++serial) + "-" + name);
}

}  // namespace

const char* const kVariables[][2] = {{"KMX_SIM_SCENARIO", "\\scenario.json"},
                                     {"KMX_SIM_STATE", "\\state.json"},
                                     {"KMX_SIM_JOURNAL", "\\journal.txt"}};

SimulatedDevices::SimulatedDevices(const std::string& scenarioJson) : folder_(uniqueFolder()) {
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    // The temporary stream closes at the end of this statement, so the scenario is on disk before
    // the variables name it.
    std::ofstream(folder_ + "\\scenario.json", std::ios::binary) << scenarioJson;
    for (const auto& variable : kVariables) {
        char value[MAX_PATH] = {};
        DWORD n = ::GetEnvironmentVariableA(variable[0], value, MAX_PATH);
        previous_.emplace_back(variable[0], n ? std::string(value, n) : std::string());
        ::SetEnvironmentVariableA(variable[0], (folder_ + variable[1]).c_str());
    }
}

SimulatedDevices::~SimulatedDevices() {
    // A variable that was unset was saved as an empty string, and null removes it again.
    for (const auto& [name, value] : previous_)
        ::SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
    // RemoveDirectoryA fails on a folder that is not empty, so the files go first.
    for (const char* file : {"\\scenario.json", "\\state.json", "\\journal.txt"})
        ::DeleteFileA((folder_ + file).c_str());
    ::RemoveDirectoryA(folder_.c_str());
}

std::vector<std::string> SimulatedDevices::journal() const {
    std::vector<std::string> lines;
    // A journal that does not exist yet gives no lines rather than an error.
    std::ifstream in(folder_ + "\\journal.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void SimulatedDevices::clearJournal() const {
    ::DeleteFileA((folder_ + "\\journal.txt").c_str());
}

int SimulatedDevices::count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : journal())
        if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

ScopedCopy::ScopedCopy(const std::string& from, const std::string& to) : to_(to) {
    // FALSE lets the copy replace a file left behind by an interrupted run.
    EXPECT_TRUE(::CopyFileA(from.c_str(), to.c_str(), FALSE))
        << from << " -> " << to << ": " << ::GetLastError();
}

ScopedCopy::~ScopedCopy() {
    ::DeleteFileA(to_.c_str());
}

}  // namespace kmxtest

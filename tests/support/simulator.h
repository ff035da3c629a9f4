// The simulated client library as a test sees it: a scenario written for the test, a state file
// and a journal of every call, all in a folder of the test's own, named to the simulated library
// through the environment of this process. Nested ones restore the outer one's settings.
#pragma once

#include <string>
#include <vector>

namespace kmxtest {

class SimulatedDevices {
public:
    explicit SimulatedDevices(const std::string& scenarioJson);
    ~SimulatedDevices();
    SimulatedDevices(const SimulatedDevices&) = delete;
    SimulatedDevices& operator=(const SimulatedDevices&) = delete;

    // The journal's lines so far, e.g. "KmxOpenPrinter(1, 3) -> 0".
    std::vector<std::string> journal() const;
    void clearJournal() const;
    // How many journal lines start with `prefix`.
    int count(const std::string& prefix) const;

private:
    std::string folder_;
    std::vector<std::pair<std::string, std::string>> previous_;  // restored when it ends
};

// A file copied for the duration of a scope (a library under another name), removed afterwards.
class ScopedCopy {
public:
    ScopedCopy(const std::string& from, const std::string& to);
    ~ScopedCopy();
    ScopedCopy(const ScopedCopy&) = delete;
    ScopedCopy& operator=(const ScopedCopy&) = delete;
    const std::string& path() const { return to_; }

private:
    std::string to_;
};

}  // namespace kmxtest

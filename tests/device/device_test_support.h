// Shared by the device export tests: the library loaded against a scenario of simulated devices,
// and the check that an export call left nothing open or loaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/library.h"
#include "support/paths.h"
#include "support/simulator.h"

namespace kmxtest {

class DeviceExportTest : public ::testing::Test {
protected:
    void useScenario(const std::string& json) {
        sim_.reset();  // the old one restores the environment before the new one sets it
        sim_.reset(new SimulatedDevices(json));
    }
    SimulatedDevices& sim() { return *sim_; }

    // Every open was closed, every load unloaded, every initialisation undone.
    void expectBalanced() {
        const auto lines = sim().journal();
        for (const std::string kind : {"Printer(", "Scanner(", "Hid("}) {
            int opened = 0, closed = 0;
            for (const std::string& line : lines) {
                const bool worked =
                    line.size() > 5 && line.compare(line.size() - 5, 5, " -> 0") == 0;
                if (worked && line.rfind("KmxOpen" + kind, 0) == 0) ++opened;
                if (line.rfind("KmxClose" + kind, 0) == 0) ++closed;
            }
            EXPECT_EQ(opened, closed) << kind;
        }
        EXPECT_EQ(sim().count("KmxInitialize() -> 0"), sim().count("KmxUninitialize"));
        EXPECT_EQ(sim().count("load"), sim().count("unload"));
        if (!lines.empty()) {
            EXPECT_EQ("unload", lines.back());
        }
    }

    std::unique_ptr<SimulatedDevices> sim_;
    LoadedLibrary library;
};

// The built library under another file name (so another local id and client-library name),
// with `clientLibrary` (a file beside the tests) copied in as that client library, or none.
class RenamedLibrary {
public:
    RenamedLibrary(const std::string& fileName, const char* clientLibrary)
        : library_(kmxtest::libraryPath(), kmxtest::binDir() + fileName) {
        // The first four characters of the file name, whatever they are ("wq.d" for wq.dll).
        const std::string prefix = fileName.substr(0, 4);
        if (clientLibrary)
            client_.reset(new ScopedCopy(kmxtest::binDir() + clientLibrary,
                                         kmxtest::binDir() + prefix + "dvcm.dll"));
        loaded_.reset(new LoadedLibrary(library_.path()));
    }
    const LoadedLibrary& operator*() const { return *loaded_; }

private:
    ScopedCopy library_;
    std::unique_ptr<ScopedCopy> client_;
    std::unique_ptr<LoadedLibrary> loaded_;
};

}  // namespace kmxtest

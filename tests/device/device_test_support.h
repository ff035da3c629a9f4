// Shared by the device export tests: the library loaded against a scenario of simulated devices,
// and the check that an export call left nothing open or loaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/library.h"
#include "support/paths.h"
#include "support/renamed_library.h"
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

}  // namespace kmxtest

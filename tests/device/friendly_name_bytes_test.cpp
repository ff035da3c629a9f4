// Friendly names are 8-bit text in the system code page: every byte goes to the simulated device
// and comes back, through its state file, in the next load of the client library.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "device_test_support.h"

using kmxtest::callOut;
using kmxtest::DeviceExportTest;

namespace {

std::string stateFile() {
    char path[MAX_PATH] = {};
    ::GetEnvironmentVariableA("KMX_SIM_STATE", path, MAX_PATH);
    return path;
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class FriendlyNameBytesTest : public DeviceExportTest {
protected:
    void SetUp() override {
        useScenario(R"({"devices": [
            {"kind": "printer", "port": "OFFICE", "friendlyName": "Office"},
            {"kind": "printer", "port": "HALL", "friendlyName": "Hall"}]})");
    }
    int set(const char* port, const std::string& name) {
        const std::string params =
            std::string("<PORTNAME>") + port + "</PORTNAME><MDNSNAME>" + name + "</MDNSNAME>";
        return library.params("SetDeviceFriendlyNameKmx")(params.c_str());
    }
    kmxtest::TextResult get(const char* port) {
        const std::string params = std::string("<PORTNAME>") + port + "</PORTNAME>";
        return callOut(library.paramsOut("GetDeviceFriendlyNameKmx"), params.c_str(), 1024);
    }
};

TEST_F(FriendlyNameBytesTest, EveryHighByteRoundTripsThroughTheStateFile) {
    std::string everyHighByte;
    for (int b = 0x80; b <= 0xFF; ++b) everyHighByte += static_cast<char>(b);
    const std::string cases[] = {everyHighByte, "\xE9", "\xFF", "Caf\xE9 \xA7 2", "plain"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(0, set("OFFICE", cases[i]));
        const auto r = get("OFFICE");  // a new load of the client library reads the state file
        EXPECT_EQ(0, r.result);
        EXPECT_EQ("<MDNSNAME>" + cases[i] + "</MDNSNAME>", r.text);
    }
    EXPECT_EQ("<MDNSNAME>Hall</MDNSNAME>", get("HALL").text);  // the other device untouched
    EXPECT_EQ(0, sim().count("error"));
    expectBalanced();
}

TEST_F(FriendlyNameBytesTest, AStoredNameSurvivesLaterWritesAndTheOlderFileFormatIsRead) {
    std::ofstream(stateFile(), std::ios::binary | std::ios::trunc)
        << R"({"discovered": [], "names": {"2": "Lobby"}})";
    EXPECT_EQ("<MDNSNAME>Lobby</MDNSNAME>", get("HALL").text);
    ASSERT_EQ(0, set("OFFICE", "\xE9t\xE9"));
    EXPECT_EQ("<MDNSNAME>Lobby</MDNSNAME>", get("HALL").text);
    EXPECT_EQ("<MDNSNAME>\xE9t\xE9</MDNSNAME>", get("OFFICE").text);
    // The new file replaced the old one whole; no temporary file is left beside it.
    EXPECT_NE(std::string::npos, contentsOf(stateFile()).find("\"1\":\"e974e9\""));
    const std::filesystem::path state(stateFile());
    for (const auto& entry : std::filesystem::directory_iterator(state.parent_path()))
        EXPECT_NE(0u, entry.path().filename().string().rfind("state.json.", 0)) << entry.path();
}

}  // namespace

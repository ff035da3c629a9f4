// GetDeviceFriendlyNameKmx and SetDeviceFriendlyNameKmx against simulated devices.
#include "device_test_support.h"

using kmxtest::callOut;
using kmxtest::DeviceExportTest;

namespace {

// Runs the friendly name get and set exports against three simulated printers: one with a name,
// one with an empty name, and one whose device calls fail with different codes for reading and
// writing. The two helpers build the tagged parameters and return the raw outcome, so each test
// compares result codes, lengths and text, then reads the simulator's journal to see which client
// calls were made. SetUp installs the scenario before each test, and a test that needs other
// devices replaces it.
class FriendlyNameTest : public DeviceExportTest {
protected:
    void SetUp() override {
        useScenario(R"({"devices": [
            {"kind": "printer", "port": "OFFICE", "friendlyName": "Office"},
            {"kind": "printer", "port": "BLANK", "friendlyName": ""},
            {"kind": "printer", "port": "LOCKED", "friendlyName": "Locked",
             "failures": {"KmxSetStringPrinter": 5, "KmxGetStringPrinter": 1167}}]})");
    }
    kmxtest::TextResult get(const char* port, std::uint32_t size) {
        const std::string params = std::string("<PORTNAME>") + port + "</PORTNAME>";
        return callOut(library.paramsOut("GetDeviceFriendlyNameKmx"), params.c_str(), size);
    }
    int set(const std::string& params) {
        return library.params("SetDeviceFriendlyNameKmx")(params.c_str());
    }
};

TEST_F(FriendlyNameTest, GetAnswersTheNameAsTaggedText) {
    // The length counts the tags and the closing zero: 10 + 6 + 11 characters for Office make 27,
    // so 28 bytes just fit and 27 give 122 with 28 reported. An empty name is still a success,
    // with 21 characters of tags and the zero. A device error reports length 0, since no size
    // would help.
    const struct {
        const char* port;
        std::uint32_t size;
        int result;
        std::uint32_t length;
        const char* text;
    } cases[] = {
        {"OFFICE", 28, 0, 28, "<MDNSNAME>Office</MDNSNAME>"},
        {"OFFICE", 27, 122, 28, ""},
        {"BLANK", 22, 0, 22, "<MDNSNAME></MDNSNAME>"},
        {"LOCKED", 100, 1167, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + std::to_string(c.size));
        auto r = get(c.port, c.size);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.length, r.length);
        EXPECT_EQ(c.text, r.text);
        // Checked on failures only, because a successful call leaves its text in the buffer.
        if (c.result != 0) {
            EXPECT_TRUE(r.bufferZeroed);
        }
        EXPECT_TRUE(r.guardIntact);
    }
    EXPECT_EQ(0, sim().count("KmxOpenPrinter"));  // the property needs no open
    expectBalanced();
}

// A name longer than the library's first read is read again at the size the device asks for; the
// caller sees only its own buffer's answer. A name no device could mean is malformed.
TEST_F(FriendlyNameTest, LongNamesAreReadWhole) {
    const std::string longName(2000, 'n');
    // Replaces the scenario from SetUp, so OFFICE, BLANK and LOCKED no longer exist in this test.
    useScenario(R"({"devices": [{"kind": "printer", "port": "LONG", "friendlyName": ")" +
                longName + R"("}, {"kind": "printer", "port": "HUGE", "friendlyName": ")" +
                std::string(70000, 'h') + R"("}]})");
    const std::string text = "<MDNSNAME>" + longName + "</MDNSNAME>";
    auto r = get("LONG", 4096);
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(text, r.text);
    EXPECT_EQ(text.size() + 1, r.length);
    // The length is that of the whole text, 2000 + 21 + 1 = 2022, not of what would fit in 100
    // bytes.
    r = get("LONG", 100);
    EXPECT_EQ(122, r.result);
    EXPECT_EQ(text.size() + 1, r.length);
    r = get("HUGE", 4096);
    EXPECT_EQ(ERROR_INVALID_DATA, r.result);
    EXPECT_EQ(0u, r.length);
    EXPECT_TRUE(r.guardIntact);
    expectBalanced();
}

TEST_F(FriendlyNameTest, SetChangesWhatGetAnswers) {
    EXPECT_EQ(0, set("<PORTNAME>OFFICE</PORTNAME><MDNSNAME>Front desk</MDNSNAME>"));
    // The last argument, 11, is the 10 characters of the name plus its closing zero.
    EXPECT_EQ(1,
              sim().count("KmxSetStringPrinter(1, 1, "
                          "\"<Name>MdnsName</Name><Type>String</Type><Access>Writeable</Access>\", "
                          "\"Front desk\", 11) -> 0"));
    EXPECT_EQ("<MDNSNAME>Front desk</MDNSNAME>", get("OFFICE", 100).text);
    EXPECT_EQ(5, set("<PORTNAME>LOCKED</PORTNAME><MDNSNAME>x</MDNSNAME>"));  // the device's answer
    expectBalanced();
}

TEST_F(FriendlyNameTest, SetRefusesMissingPartsWithoutContactingTheDevice) {
    // An empty value counts as missing, for the name and the port alike.
    for (const char* params :
         {"<PORTNAME>OFFICE</PORTNAME><MDNSNAME></MDNSNAME>", "<PORTNAME>OFFICE</PORTNAME>",
          "<MDNSNAME>x</MDNSNAME>", "<PORTNAME></PORTNAME><MDNSNAME>x</MDNSNAME>"}) {
        EXPECT_EQ(87, set(params)) << params;
    }
    EXPECT_EQ(87, library.params("SetDeviceFriendlyNameKmx")(nullptr));
    // An empty journal means that not even the client library was loaded.
    EXPECT_TRUE(sim().journal().empty());
}

TEST_F(FriendlyNameTest, UnknownPortAnswers1796AfterOneDiscovery) {
    EXPECT_EQ(1796, set("<PORTNAME>NOWHERE</PORTNAME><MDNSNAME>x</MDNSNAME>"));
    EXPECT_EQ(1, sim().count("KmxDiscovery(1, \"ALL_TRANSPORT\", \"\") -> 0"));
    // The port is looked up twice, and the discovery is counted once, so an unknown port cannot
    // cause repeated searches.
    EXPECT_EQ(2, sim().count("KmxEnumSpecificPrinter"));
    EXPECT_EQ(0, sim().count("KmxSetStringPrinter"));
    expectBalanced();
}

}  // namespace

// GetINAInfoKmx, GetWirelessMedallionStateKmx, GetSupportedUnicodeKmx and
// VerifyPrinterConnectedKmx against simulated devices, through the real library.
#include <cstring>
#include <vector>

#include "device_test_support.h"

using kmxtest::callOut;
using kmxtest::DeviceExportTest;

namespace {

const char kPort[] = "<PORTNAME>NET_1</PORTNAME>";

// `count` bytes of hex, each `byte`.
std::string hexBytes(std::size_t count, const char* byte = "00") {
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) hex += byte;
    return hex;
}

std::string printer(const std::string& extra) {
    return R"({"devices": [{"kind": "printer", "port": "NET_1", "transport": "network",
                             "address": "192.0.2.1")" +
           extra + "}]}";
}

class InaInfoTest : public DeviceExportTest {};

TEST_F(InaInfoTest, NetworkDefaultsFollowTheThreeQueries) {
    const char* yes = "<INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>";
    const char* no = "<INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>0</NETDEFAULTS>";
    // Query 1's text field holds 13 bytes: "print server" and its zero.
    const std::string serverReply = "a5 00 13 50 e0 d7 00 28 08 00 70 72 69 6e 74 20 73 65 72 76 65 72";
    const std::string tooLongForBidi = "\"a5000750e08100020520\": \"" + hexBytes(33) + "\"";
    const std::string tooLongForNpa = "\"a5000650e0d7002802\": \"" + hexBytes(1025) + "\"";
    const struct {
        std::string device;
        int result;
        const char* text;
    } cases[] = {
        {R"(, "ina": {"supported": true})", 0, yes},
        {R"(, "ina": {"supported": true, "serverName": "PRINT SERVER"})", 0, no},
        {R"(, "ina": {"supported": true, "query2": 5})", 0, no},
        {R"(, "ina": {"supported": true, "query3": 0})", 0, no},
        // A query 1 answer one byte short leaves its condition false.
        {R"(, "ina": {"supported": true}, "replies": {"a5000650e0d7002808":
             "a5 00 13 50 e0 d7 00 28 08 00 70 72 69 6e 74 20 73 65 72 76 65 72"})",
         0, no},
        // One byte more than the 23 of the answer, or a text that only begins right.
        {R"(, "ina": {"supported": true}, "replies": {"a5000650e0d7002808": ")" + serverReply +
             R"( 00 00"})",
         0, no},
        {R"(, "ina": {"supported": true}, "replies": {"a5000650e0d7002808": ")" + serverReply +
             R"( 58"})",
         0, no},
        // The network queries fail: the output is still written, the result is the error.
        {R"(, "ina": {"supported": true}, "failures": {"KmxExchangeNpaPrinter": 1460})", 1460, no},
        // The result is the third query's: a failing first one only spoils the defaults.
        {R"(, "ina": {"supported": true}, "commandFailures": {"a5000650e0d7002808": 1460})", 0,
         no},
        {R"(, "ina": {"supported": true}, "commandFailures": {"a5000650e0d7002802": 1460})", 1460,
         no},
        // Replies too long for the query's own buffer are malformed, not the caller's 122.
        {R"(, "ina": {"supported": true}, "replies": {)" + tooLongForNpa + "}", 13, no},
        {R"(, "ina": {"supported": true}, "replies": {)" + tooLongForBidi + "}", 13, ""},
        // INA not supported: the exchange's own result, nothing written.
        {R"(, "ina": {"supported": false})", 0, ""},
        {R"(, "ina": {"supported": true}, "replies": {"a5000750e081000205 20": "a5 00 09 50 e0 81 00 02 05 20 00 01 00"})",
         0, ""},
        {R"(, "failures": {"KmxExchangeBidiPrinter": 1167})", 1167, ""},
        // The open fails: its result, nothing written.
        {R"(, "failures": {"KmxOpenPrinter": 5})", 5, ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        useScenario(printer(cases[i].device));
        auto r = callOut(library.paramsOut("GetINAInfoKmx"), kPort, 100);
        EXPECT_EQ(cases[i].result, r.result);
        EXPECT_EQ(cases[i].text, r.text);
        EXPECT_EQ(*cases[i].text ? std::strlen(cases[i].text) + 1 : 0, r.length);
        EXPECT_TRUE(r.guardIntact);
        expectBalanced();
    }
}

TEST_F(InaInfoTest, CallSequenceOnTheWire) {
    useScenario(printer(R"(, "ina": {"supported": true})"));
    auto r = callOut(library.paramsOut("GetINAInfoKmx"), kPort, 59);
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(59u, r.length);
    const std::vector<std::string> expected = {
        // The lookup, with a client of its own.
        "load", "KmxInitialize() -> 0", "KmxGetClientId(&id, \"\") -> 0",
        "KmxEnumSpecificPrinter(1, \"NET_1\", &id) -> 0", "KmxUninitialize() -> 0", "unload",
        // The export's client: one open, the INA query, three network queries, one close.
        "load", "KmxInitialize() -> 0", "KmxGetClientId(&id, \"\") -> 0",
        "KmxOpenPrinter(1, 1) -> 0",
        "KmxExchangeBidiPrinter(1, 1, a5000750e08100020520, 10, 32) -> 0",
        "KmxExchangeNpaPrinter(1, 1, a5000650e0d7002808, 9, 1024) -> 0",
        "KmxExchangeNpaPrinter(1, 1, a5000650e0d7002822, 9, 1024) -> 0",
        "KmxExchangeNpaPrinter(1, 1, a5000650e0d7002802, 9, 1024) -> 0",
        "KmxClosePrinter(1, 1) -> 0", "KmxUninitialize() -> 0", "unload"};
    EXPECT_EQ(expected, sim().journal());
}

TEST_F(InaInfoTest, SmallBufferGets122AndTheSizeNeeded) {
    useScenario(printer(R"(, "ina": {"supported": true})"));
    auto r = callOut(library.paramsOut("GetINAInfoKmx"), kPort, 58);
    EXPECT_EQ(122, r.result);
    EXPECT_EQ(59u, r.length);
    EXPECT_TRUE(r.bufferZeroed);
    EXPECT_TRUE(r.guardIntact);
    expectBalanced();
}

class WirelessTest : public DeviceExportTest {};

TEST_F(WirelessTest, StateAndItsBufferRules) {
    const char* state = "<NETMODE>2</NETMODE><INAREADY>1</INAREADY><ACTIVELINK>0</ACTIVELINK>";
    const struct {
        std::string device;
        std::uint32_t size;
        int result;
        std::uint32_t length;
        const char* text;
    } cases[] = {
        {R"(, "wireless": {"mode": 2, "ready": 1, "link": 0})", 100, 0, 69, state},
        {R"(, "wireless": {"mode": 2, "ready": 1, "link": 0})", 69, 0, 69, state},
        {R"(, "wireless": {"mode": 2, "ready": 1, "link": 0})", 10, 122, 69, ""},
        // The device does not know the query: its error, an empty output of length 1, whatever
        // the size (122 would promise that a retry at *length succeeds).
        {"", 100, 1, 1, ""},
        {"", 0, 1, 1, ""},
        // A reply too long for the query's buffer is malformed.
        {R"(, "replies": {"a5000750e08100020527": ")" + hexBytes(40) + R"("})", 100, 13, 1, ""},
        {R"(, "replies": {"a5000750e08100020527": ")" + hexBytes(40) + R"("})", 0, 13, 1, ""},
        // A reply that is not 14 bytes long: success with an empty output, which a buffer of
        // size 0 cannot hold.
        {R"(, "replies": {"a5000750e08100020527": "a5 00 0a 50 e0 81 00 02 05 27 00 02 01"})", 100,
         0, 1, ""},
        {R"(, "replies": {"a5000750e08100020527": "a5 00 0a 50 e0 81 00 02 05 27 00 02 01"})", 0,
         122, 1, ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        useScenario(printer(cases[i].device));
        auto r = callOut(library.paramsOut("GetWirelessMedallionStateKmx"), kPort, cases[i].size);
        EXPECT_EQ(cases[i].result, r.result);
        EXPECT_EQ(cases[i].length, r.length);
        EXPECT_EQ(cases[i].text, r.text);
        EXPECT_TRUE(r.guardIntact);
        expectBalanced();
    }
}

class UnicodeTest : public DeviceExportTest {
protected:
    void SetUp() override {
        useScenario(R"({"devices": [{"kind": "scanner", "port": "NET_1",
                                      "unicode": "01 02 03 04 05 06 07 08 09 0a"},
                                     {"kind": "scanner", "port": "SHORT",
                                      "replies": {"1b43530000008000": "00 00 00 00 00"}}]})");
    }
};

TEST_F(UnicodeTest, PayloadWithoutItsHeader) {
    std::vector<std::uint8_t> buffer(64 + 8, 0xBD);
    std::uint32_t length = 7;
    EXPECT_EQ(0, library.paramsOut("GetSupportedUnicodeKmx")(kPort, buffer.data(), 64, &length));
    EXPECT_EQ(10u, length);
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
              std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 10));
    EXPECT_EQ(0, buffer[10]);     // the rest of the caller's size is zeroed
    EXPECT_EQ(0xBD, buffer[64]);  // and nothing past it is touched
    EXPECT_EQ(1, sim().count("KmxExchangeDataScanner(1, 1, 1b43530000008000, 8, 72) -> 0"));
    expectBalanced();
}

TEST_F(UnicodeTest, TooSmallBufferReportsThePayloadSizeNeeded) {
    std::vector<std::uint8_t> buffer(4 + 8, 0xBD);
    std::uint32_t length = 0;
    EXPECT_EQ(122, library.paramsOut("GetSupportedUnicodeKmx")(kPort, buffer.data(), 4, &length));
    EXPECT_EQ(10u, length);
    EXPECT_EQ(0u, buffer[0] | buffer[1] | buffer[2] | buffer[3]);
    EXPECT_EQ(0xBD, buffer[4]);
    expectBalanced();
}

TEST_F(UnicodeTest, ReplyShorterThanItsHeaderIsInvalidData) {
    std::vector<std::uint8_t> buffer(16, 0);
    std::uint32_t length = 0;
    EXPECT_EQ(13, library.paramsOut("GetSupportedUnicodeKmx")("<PORTNAME>SHORT</PORTNAME>",
                                                              buffer.data(), 16, &length));
    EXPECT_EQ(0u, length);
    expectBalanced();
}

class VerifyConnectedTest : public DeviceExportTest {};

TEST_F(VerifyConnectedTest, AnswersWhatTheCacheQueryAnswers) {
    const struct {
        const char* device;
        int result;
    } cases[] = {{"", 0}, {R"(, "connected": false)", 1167}};
    for (const auto& c : cases) {
        useScenario(printer(c.device));
        EXPECT_EQ(c.result, library.params("VerifyPrinterConnectedKmx")(kPort)) << c.device;
        EXPECT_EQ(0, sim().count("KmxOpenPrinter"));  // no open or close is needed
        EXPECT_EQ(1, sim().count("KmxGetCachePrinter(1, 1, 2048)"));
        expectBalanced();
    }
}

}  // namespace

// A 122 of the client library is about a buffer of this library's own, or about none: no device
// export passes it on, since to an installer 122 says that its own buffer is too small.
#include <functional>
#include <string>

#include "device_test_support.h"

using kmxtest::callOut;
using kmxtest::DeviceExportTest;

namespace {

class ClientBufferAnswerTest : public DeviceExportTest {};

TEST_F(ClientBufferAnswerTest, ReachesTheCallerAsInvalidData) {
    const std::string printer = R"({"kind": "printer", "port": "NET_1", "transport": "network",
                                    "address": "192.0.2.1", "ina": {"supported": true})";
    const std::string scanner = R"({"kind": "scanner", "port": "NET_1", "transport": "network",
                                    "address": "192.0.2.1")";
    const struct {
        const char* name;
        std::string device;  // the device, up to the failures that give 122
        const char* failing;
        bool withBuffer;
    } cases[] = {
        {"VerifyPrinterConnectedKmx", printer, "KmxGetCachePrinter", false},
        {"SetDeviceFriendlyNameKmx", printer, "KmxSetStringPrinter", false},
        {"GetINAInfoKmx", printer, "KmxOpenPrinter", true},
        {"GetWirelessMedallionStateKmx", printer, "KmxOpenPrinter", true},
        {"GetSupportedUnicodeKmx", scanner, "KmxOpenScanner", true},
    };
    const char* params = "<PORTNAME>NET_1</PORTNAME><MDNSNAME>Office</MDNSNAME>";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + c.failing + " answering 122");
        useScenario(R"({"devices": [)" + c.device + R"(, "failures": {")" + c.failing +
                    R"(": 122}}]})");
        if (c.withBuffer) {
            const auto r = callOut(library.paramsOut(c.name), params, 256);
            EXPECT_EQ(ERROR_INVALID_DATA, r.result);
            EXPECT_EQ(0u, r.length);
            EXPECT_TRUE(r.guardIntact);
        } else {
            EXPECT_EQ(ERROR_INVALID_DATA, library.params(c.name)(params));
        }
        EXPECT_EQ(1, sim().count(std::string(c.failing) + "(")) << "not the call that failed";
        expectBalanced();
    }
}

}  // namespace

// The device exports beside the client-library calls each one makes, against the simulated
// client library's demo devices.
#include <cstdint>
#include <string>
#include <vector>

#include "bare_client.h"
#include "bench.h"
#include "bench_library.h"
#include "device/device_commands.h"

namespace kmxbench {

namespace {

const char kNet[] = "NET_192.0.2.10";
const char kNetParams[] = "<PORTNAME>NET_192.0.2.10</PORTNAME>";

std::uint32_t length;
char out[4096];

int callOut(const char* name, const char* params) {
    return benchLibrary().paramsOut(name)(params, out, sizeof out, &length);
}

// Opens `device`, runs `body`, closes: the library's own order for a query with an open.
template <class Body>
void openedQuery(const char* open, const char* close, int device, Body body) {
    BareClient client(clientLibraryPath());
    if (client.call(open, device) == 0) {
        body(client);
        client.call(close, device);
    }
}

void bareIna() {
    const int device = bareLookup(clientLibraryPath(), "KmxEnumSpecificPrinter", kNet);
    openedQuery("KmxOpenPrinter", "KmxClosePrinter", device, [&](BareClient& client) {
        std::uint8_t reply[1024];
        std::uint32_t n = 0;
        client.call("KmxExchangeBidiPrinter", device, kmx::commands::kInaQuery, 10u, reply, 32u,
                    &n);
        for (const std::uint8_t* query : {kmx::commands::kNetworkQuery1,
                                          kmx::commands::kNetworkQuery2,
                                          kmx::commands::kNetworkQuery3})
            client.call("KmxExchangeNpaPrinter", device, query, 9u, reply, 1024u, &n);
    });
}

void bareWireless() {
    const int device = bareLookup(clientLibraryPath(), "KmxEnumSpecificPrinter", kNet);
    openedQuery("KmxOpenPrinter", "KmxClosePrinter", device, [&](BareClient& client) {
        std::uint8_t reply[32];
        std::uint32_t n = 0;
        client.call("KmxExchangeBidiPrinter", device, kmx::commands::kWirelessQuery, 10u, reply,
                    32u, &n);
    });
}

void bareUnicode() {
    const int device = bareLookup(clientLibraryPath(), "KmxEnumSpecificScanner", kNet);
    openedQuery("KmxOpenScanner", "KmxCloseScanner", device, [&](BareClient& client) {
        std::vector<std::uint8_t> reply(sizeof out + 8);
        std::uint32_t n = 0;
        client.call("KmxExchangeDataScanner", device, kmx::commands::kUnicodeQuery, 8u,
                    reply.data(), static_cast<std::uint32_t>(reply.size()), &n);
    });
}

const char kMdnsName[] = "<Name>MdnsName</Name><Type>String</Type><Access>Writeable</Access>";

void bareVerify() {
    const int device = bareLookup(clientLibraryPath(), "KmxEnumSpecificPrinter", "USB001");
    BareClient client(clientLibraryPath());
    std::vector<std::uint8_t> cache(2048);
    std::uint32_t n = 0;
    client.call("KmxGetCachePrinter", device, cache.data(), 2048u, &n);
}

void bareGetName() {
    const int device = bareLookup(clientLibraryPath(), "KmxEnumSpecificPrinter", kNet);
    BareClient client(clientLibraryPath());
    std::vector<char> reply(1024);
    std::uint32_t n = 0;
    client.call("KmxGetStringPrinter", device, kMdnsName, reply.data(), 1024u, &n);
}

void bareSetName() {
    const int device = bareLookup(clientLibraryPath(), "KmxEnumSpecificPrinter", kNet);
    BareClient client(clientLibraryPath());
    client.call("KmxSetStringPrinter", device, kMdnsName, "Office", 7u);
}

}  // namespace

KMX_BENCH_ROWS {
    addRow({"GetINAInfoKmx", [] { callOut("GetINAInfoKmx", kNetParams); }, bareIna, 20});
    addRow({"GetWirelessMedallionStateKmx",
            [] { callOut("GetWirelessMedallionStateKmx", kNetParams); }, bareWireless, 20});
    addRow({"GetSupportedUnicodeKmx", [] { callOut("GetSupportedUnicodeKmx", kNetParams); },
            bareUnicode, 20});
    addRow({"VerifyPrinterConnectedKmx",
            [] { benchLibrary().params("VerifyPrinterConnectedKmx")("<PORTNAME>USB001</PORTNAME>"); },
            bareVerify, 20});
    addRow({"GetDeviceFriendlyNameKmx", [] { callOut("GetDeviceFriendlyNameKmx", kNetParams); },
            bareGetName, 20});
    addRow({"SetDeviceFriendlyNameKmx",
            [] {
                benchLibrary().params("SetDeviceFriendlyNameKmx")(
                    "<PORTNAME>NET_192.0.2.10</PORTNAME><MDNSNAME>Office</MDNSNAME>");
            },
            bareSetName, 20});
}

}  // namespace kmxbench

// The device exports beside the client-library calls each one makes, against the simulated
// client library's demo devices, with nothing else holding the client library while the export
// runs, as in an installer. The floor makes the calls through one client loaded for each of its
// runs; the design's cost loads the client library for the lookup and again for the query, as
// the library does within every call.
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

// Runs `body` with a client loaded for it (`fresh`) or with the floor's client of this run.
template <class Body>
void withClient(bool fresh, Body body) {
    if (!fresh) {
        body(roundClient());
        return;
    }
    BareClient client(clientLibraryPath());
    body(client);
}

int lookUp(bool fresh, const char* enumFunction, const char* port) {
    if (fresh) return bareLookup(clientLibraryPath(), enumFunction, port);
    int device = 0;
    roundClient().call(enumFunction, port, &device);
    return device;
}

int callOut(const char* name, const char* params) {
    return noteAnswer(benchLibrary().paramsOut(name)(params, out, sizeof out, &length));
}

// Opens `device`, runs `body`, closes: the library's own order for a query with an open.
template <class Body>
void openedQuery(bool fresh, const char* open, const char* close, int device, Body body) {
    withClient(fresh, [&](BareClient& client) {
        if (client.call(open, device) == 0) {
            body(client);
            client.call(close, device);
        }
    });
}

void bareIna(bool fresh) {
    const int device = lookUp(fresh, "KmxEnumSpecificPrinter", kNet);
    openedQuery(fresh, "KmxOpenPrinter", "KmxClosePrinter", device, [&](BareClient& client) {
        std::uint8_t reply[1024];
        std::uint32_t n = 0;
        client.call("KmxExchangeBidiPrinter", device, kmx::commands::kInaQuery, 10u, reply, 32u,
                    &n);
        for (const std::uint8_t* query :
             {kmx::commands::kServerNameQuery, kmx::commands::kSettingShippedAsZeroQuery,
              kmx::commands::kSettingShippedAsOneQuery})
            client.call("KmxExchangeNpaPrinter", device, query, kmx::commands::kNetworkQueryBytes,
                        reply, 1024u, &n);
    });
}

void bareWireless(bool fresh) {
    const int device = lookUp(fresh, "KmxEnumSpecificPrinter", kNet);
    openedQuery(fresh, "KmxOpenPrinter", "KmxClosePrinter", device, [&](BareClient& client) {
        std::uint8_t reply[32];
        std::uint32_t n = 0;
        client.call("KmxExchangeBidiPrinter", device, kmx::commands::kWirelessQuery, 10u, reply,
                    32u, &n);
    });
}

void bareUnicode(bool fresh) {
    const int device = lookUp(fresh, "KmxEnumSpecificScanner", kNet);
    openedQuery(fresh, "KmxOpenScanner", "KmxCloseScanner", device, [&](BareClient& client) {
        std::vector<std::uint8_t> reply(sizeof out + 8);
        std::uint32_t n = 0;
        client.call("KmxExchangeDataScanner", device, kmx::commands::kUnicodeQuery, 8u,
                    reply.data(), static_cast<std::uint32_t>(reply.size()), &n);
    });
}

const char kMdnsName[] = "<Name>MdnsName</Name><Type>String</Type><Access>Writeable</Access>";

void bareVerify(bool fresh) {
    const int device = lookUp(fresh, "KmxEnumSpecificPrinter", "USB001");
    withClient(fresh, [&](BareClient& client) {
        std::vector<std::uint8_t> cache(2048);
        std::uint32_t n = 0;
        client.call("KmxGetCachePrinter", device, cache.data(), 2048u, &n);
    });
}

void bareGetName(bool fresh) {
    const int device = lookUp(fresh, "KmxEnumSpecificPrinter", kNet);
    withClient(fresh, [&](BareClient& client) {
        std::vector<char> reply(1024);
        std::uint32_t n = 0;
        client.call("KmxGetStringPrinter", device, kMdnsName, reply.data(), 1024u, &n);
    });
}

void bareSetName(bool fresh) {
    const int device = lookUp(fresh, "KmxEnumSpecificPrinter", kNet);
    withClient(fresh, [&](BareClient& client) {
        client.call("KmxSetStringPrinter", device, kMdnsName, "Office", 7u);
    });
}

// A device row: the export, its floor and the same design.
void addDeviceRow(const std::string& name, std::function<void()> viaExport, void (*bare)(bool)) {
    Row row(
        name, std::move(viaExport), [bare] { bare(false); }, 20);
    addRow(floorHoldsClient(row).sameDesign([bare] { bare(true); }, kClientLoadedPerCall));
}

}  // namespace

KMX_BENCH_ROWS {
    addDeviceRow(
        "GetINAInfoKmx", [] { callOut("GetINAInfoKmx", kNetParams); }, bareIna);
    addDeviceRow(
        "GetWirelessMedallionStateKmx", [] { callOut("GetWirelessMedallionStateKmx", kNetParams); },
        bareWireless);
    addDeviceRow(
        "GetSupportedUnicodeKmx", [] { callOut("GetSupportedUnicodeKmx", kNetParams); },
        bareUnicode);
    addDeviceRow(
        "VerifyPrinterConnectedKmx",
        [] {
            noteAnswer(
                benchLibrary().params("VerifyPrinterConnectedKmx")("<PORTNAME>USB001</PORTNAME>"));
        },
        bareVerify);
    addDeviceRow(
        "GetDeviceFriendlyNameKmx", [] { callOut("GetDeviceFriendlyNameKmx", kNetParams); },
        bareGetName);
    addDeviceRow(
        "SetDeviceFriendlyNameKmx",
        [] {
            noteAnswer(benchLibrary().params("SetDeviceFriendlyNameKmx")(
                "<PORTNAME>NET_192.0.2.10</PORTNAME><MDNSNAME>Office</MDNSNAME>"));
        },
        bareSetName);
}

}  // namespace kmxbench

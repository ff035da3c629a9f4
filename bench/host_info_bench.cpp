// The host-info exports beside the registry and client-library calls each one makes.
#include <windows.h>

#include <cstdint>
#include <string>

#include "bare_client.h"
#include "bench.h"
#include "bench_library.h"

namespace kmxbench {

namespace {

const char kRecordKey[] = "Software\\Norvane Imaging\\Kmx\\Shared\\Settings";
const char kRecord[] = "<PcName>4f666669636500</PcName><PinNumber>1234</PinNumber><CodePage>1252</CodePage>";

HKEY openRecordKey(REGSAM access) {
    HKEY key = nullptr;
    ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, access | KEY_WOW64_64KEY, &key);
    return key;
}

std::string readRecord(HKEY key) {
    DWORD type = 0, size = 0;
    ::RegQueryValueExA(key, "HostInfo1", nullptr, &type, nullptr, &size);
    std::string text(size, '\0');
    ::RegQueryValueExA(key, "HostInfo1", nullptr, nullptr, reinterpret_cast<BYTE*>(&text[0]),
                       &size);
    return text;
}

void bareGet() {
    HKEY key = openRecordKey(0x1F);
    readRecord(key);
    ::RegCloseKey(key);
}

void bareSet() {
    HKEY key = openRecordKey(0x1F);
    readRecord(key);
    ::RegSetValueExA(key, "HostInfo1", 0, REG_SZ, reinterpret_cast<const BYTE*>(kRecord),
                     sizeof kRecord);
    const int device = bareLookup(clientLibraryPath(), "KmxEnumSpecificHid", "NET_192.0.2.10");
    {
        BareClient client(clientLibraryPath());
        client.call("KmxOpenHid", device);
        client.call("KmxCloseHid", device);
    }
    ::RegCloseKey(key);
}

std::uint32_t length;
char out[1024];

}  // namespace

KMX_BENCH_ROWS {
    addRow({"GetScannerHostInfoKmx (stored record)",
            [] { benchLibrary().get<kmxtest::OutFn>("GetScannerHostInfoKmx")(out, sizeof out, &length); },
            bareGet, 2000,
            [] { benchLibrary().params("SetScannerHostInfoKmx")(kRecord); }, nullptr});
    addRow({"SetScannerHostInfoKmx (one scanner)",
            [] {
                benchLibrary().params("SetScannerHostInfoKmx")(
                    (std::string("<PORTNAME>NET_192.0.2.10</PORTNAME>") + kRecord).c_str());
            },
            bareSet, 20});
}

}  // namespace kmxbench

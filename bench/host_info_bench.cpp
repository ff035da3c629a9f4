// The host-info exports beside their floors: for a stored record, the read alone; for a set, the
// read of the previous record, the write and the scanner told through the floor's client of its
// run, nothing holding the client library while the export runs (the design's cost loads the
// client library for the lookup and again for the scanner, and takes the record's named lock
// around the read and the write).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bare_client.h"
#include "bench.h"
#include "bench_library.h"
#include "settings/record_lock.h"

namespace kmxbench {

namespace {

const char kRecordKey[] = "Software\\Norvane Imaging\\Kmx\\Shared\\Settings";
const char kRecord[] =
    "<PcName>4f666669636500</PcName><PinNumber>1234</PinNumber><CodePage>1252</CodePage>";

HKEY openRecordKey(REGSAM access) {
    HKEY key = nullptr;
    ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, access | KEY_WOW64_64KEY, &key);
    return key;
}

// One read into a buffer that holds any record this row stores.
std::string readRecord(HKEY key) {
    char text[1024] = {};
    DWORD size = sizeof text - 1;
    ::RegQueryValueExA(key, "HostInfo1", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    return text;
}

void floorGet() {
    HKEY key = openRecordKey(KEY_QUERY_VALUE);
    readRecord(key);
    ::RegCloseKey(key);
}

void bareSet(bool fresh) {
    HKEY key = openRecordKey(KEY_QUERY_VALUE | KEY_SET_VALUE);
    {
        std::unique_ptr<kmx::RecordLock> lock;
        if (fresh) lock.reset(new kmx::RecordLock(kRecordKey, "HostInfo1"));
        readRecord(key);
        ::RegSetValueExA(key, "HostInfo1", 0, REG_SZ, reinterpret_cast<const BYTE*>(kRecord),
                         sizeof kRecord);
    }
    if (fresh) {
        const int device = bareLookup(clientLibraryPath(), "KmxEnumSpecificHid", "NET_192.0.2.10");
        BareClient client(clientLibraryPath());
        client.call("KmxOpenHid", device);
        client.call("KmxCloseHid", device);
    } else {
        BareClient& client = roundClient();
        int device = 0;
        client.call("KmxEnumSpecificHid", "NET_192.0.2.10", &device);
        client.call("KmxOpenHid", device);
        client.call("KmxCloseHid", device);
    }
    ::RegCloseKey(key);
}

std::uint32_t length;
char out[1024];

const std::string kClientLoadedAndRecordLocked =
    std::string(kClientLoadedPerCall) +
    "; and the record's named lock, open to every account, is held around the read and the "
    "write, so that an elevated installer and one that is not never interleave their changes";

}  // namespace

KMX_BENCH_ROWS {
    addRow(Row(
        "GetScannerHostInfoKmx (stored record)",
        [] {
            noteAnswer(benchLibrary().get<kmxtest::OutFn>("GetScannerHostInfoKmx")(out, sizeof out,
                                                                                   &length));
        },
        floorGet, 2000, [] { benchLibrary().params("SetScannerHostInfoKmx")(kRecord); }));
    Row set(
        "SetScannerHostInfoKmx (one scanner)",
        [] {
            noteAnswer(benchLibrary().params("SetScannerHostInfoKmx")(
                (std::string("<PORTNAME>NET_192.0.2.10</PORTNAME>") + kRecord).c_str()));
        },
        [] { bareSet(false); }, 20);
    addRow(floorHoldsClient(set).sameDesign([] { bareSet(true); }, kClientLoadedAndRecordLocked));
}

}  // namespace kmxbench

/*
 * Builds a private registry tree, simulated devices, printer, ports and library copy for the
 * tests, and takes text snapshots of what a call might disturb. SetUp creates the parts in
 * dependency order and publishes the object through a static pointer, which the static helpers
 * need until TearDown clears it. A test reads a snapshot with readKeptState before and after a
 * call and hands both to expectSameState. The guarded buffer is independent of the bed and shows
 * where a callee wrote.
 */
#include "hostile_input_fixture.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>

#include "foundation/unique.h"
#include "settings/registry_key64.h"
#include "support/paths.h"
#include "support/registry.h"
#include "support/search_settings.h"
#include "windows/spooler.h"

namespace kmxtest {

namespace {

// "wy" names the Wyndapple family; "wyho" is this program's local id.
const char kLibraryFile[] = "wyhoinst.dll";
const char kClientFile[] = "wyhodvcm.dll";
const std::string kBrand = "Software\\Wyndapple Digital";
const std::string kShared = kBrand + "\\Kmx\\Shared\\";
const std::string kLocal = kBrand + "\\Kmx\\Local\\wyho\\";

// The port is spelled out in each device and has to stay equal to kHostilePort, the port the tests
// ask the library about.
const char kScenario[] = R"({"devices": [
    {"kind": "printer", "port": "NET_192.0.2.10", "transport": "network", "address": "192.0.2.10",
     "friendlyName": "Office",
     "ina": {"supported": true, "serverName": "print server", "query2": 0, "query3": 1},
     "wireless": {"mode": 2, "ready": 1, "link": 0}, "connected": true, "visible": true},
    {"kind": "scanner", "port": "NET_192.0.2.10", "unicode": "00 41 00 42"},
    {"kind": "hid", "port": "NET_192.0.2.10"}]})";

std::string searchKey() {
    return kmxtest::searchKeyOf(kBrand);
}

// Deletes the whole brand tree, so SetUp starts without leftovers of an aborted run and TearDown
// leaves none.
void forgetFamily() {
    kmx::RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
}

// A value as stored: "<none>", or its type and bytes.
std::string rawValue(const std::string& key, const char* name) {
    // The type is part of the text, so a value rewritten with the same bytes but another type
    // counts as a change, and an empty value differs from a missing one.
    const RawValue value = readRaw(key, name);
    return value.exists ? "type " + std::to_string(value.type) + ": " + value.bytes : "<none>";
}

std::string text(const char* value) {
    return value ? value : "";
}

// Every unit of a wide text, so that snapshots compare whatever the code page can hold.
std::string units(const wchar_t* value) {
    // "AB" becomes "65.66."; null and empty text both give "".
    std::string out;
    for (; value && *value; ++value) out += std::to_string(static_cast<unsigned>(*value)) + ".";
    return out;
}

std::vector<std::string> portsBesidesTheStandIn() {
    const kmx::SpoolerBuffer buffer = kmx::querySized("EnumPortsA", [](BYTE* b, DWORD s, DWORD* n) {
        DWORD count = 0;
        return ::EnumPortsA(nullptr, 2, b, s, n, &count);
    });
    // The count inside the lambda is lost when it returns, so the ports are listed once more into
    // the sized buffer to learn how many there are.
    DWORD needed = 0, count = 0;
    ::EnumPortsA(nullptr, 2, buffer.data(), buffer.size(), &needed, &count);
    std::vector<std::string> names;
    const std::string standIn = std::string(kHostileModel) + " Port";
    for (DWORD i = 0; i < count; ++i) {
        const PORT_INFO_2A& port = buffer.as<PORT_INFO_2A>()[i];
        // Filtered by monitor name, since monitorMakes keeps changing the name of the port itself.
        if (text(port.pMonitorName) != standIn) names.push_back(text(port.pPortName));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

HostileBed* HostileBed::instance_ = nullptr;

void HostileBed::SetUp() {
    instance_ = this;
    forgetFamily();
    kmx::RegistryKey64 runtime = kmx::RegistryKey64::openOrCreate(
        kLocal + "Runtime", HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess);
    runtime.setValue("DefaultModelName", std::string(kHostileModel));
    // Read before the monitor and the idle port are set up, so TearDown treats every port that
    // appeared later as new.
    portsBefore_ = widePortNames();
    sim_.reset(new SimulatedDevices(kScenario));
    monitor_.reset(new StandInMonitor(std::string(kHostileModel) + " Port", kLocal + "Settings"));
    monitorMakes(kNewPort);
    printer_.reset(new TestPrinter(kHostilePrinter));
    idlePort_.reset(new LocalPortCleanup(kIdlePort));
    EXPECT_TRUE(addLocalPort(kIdlePort));
    client_.reset(new ScopedCopy(clientLibraryPath(), binDir() + kClientFile));
    copy_.reset(new ScopedCopy(libraryPath(), binDir() + kLibraryFile));
    // Loaded last, from the copy, when the client library's copy is already in place.
    library_.reset(new LoadedLibrary(copy_->path()));
}

void HostileBed::TearDown() {
    // The library is unloaded first because Windows does not delete the file of a DLL that is
    // still loaded.
    library_.reset();
    copy_.reset();
    client_.reset();
    // The ports the calls made through the local port monitor go again.
    for (const std::wstring& port : widePortNames())
        if (std::find(portsBefore_.begin(), portsBefore_.end(), port) == portsBefore_.end())
            deleteLocalPort(port);
    idlePort_.reset();
    printer_.reset();
    monitor_.reset();
    sim_.reset();
    forgetFamily();
    instance_ = nullptr;
}

// Usable only between the creation of monitor_ in SetUp and its reset in TearDown.
void HostileBed::monitorMakes(const std::string& port) {
    instance_->monitor_->setText("CreatePort", port);
    instance_->monitor_->setNumber("CreateOnRequest", 1);
}

// Removes just the Search1 value and leaves its key; if the key cannot be opened, nothing happens.
void HostileBed::forgetSearchSettings() {
    kmx::UniqueKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, searchKey().c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                        key.receive()) == ERROR_SUCCESS)
        ::RegDeleteValueA(key.get(), "Search1");
}

KeptState readKeptState() {
    KeptState state;
    state.hostInfo = rawValue(kShared + "Settings", "HostInfo1");
    state.searchSettings = rawValue(searchKey(), "Search1");
    state.programExceptions = rawValue(kLocal + "Settings", "ProgramFirewallExceptionsEnabled");
    state.peerToPeerExceptions =
        rawValue(kLocal + "Settings", "PeerToPeerFirewallExceptionsEnabled");
    for (const PRINTER_INFO_2W& printer : kmx::enumLocalPrintersW())
        state.printers.push_back(units(printer.pPrinterName) + "|" + units(printer.pPortName) +
                                 "|" + units(printer.pShareName) + "|" +
                                 std::to_string(printer.Attributes));
    // Sorted so that a different listing order does not pass for a change.
    std::sort(state.printers.begin(), state.printers.end());
    state.ports = portsBesidesTheStandIn();
    return state;
}

void expectSameState(const KeptState& before, const KeptState& after, bool searchMayGrow) {
    // Compared as booleans: a 1 MB record in a failure message helps nobody.
    EXPECT_TRUE(before.hostInfo == after.hostInfo) << "HostInfo1 changed";
    // Only Search1 is exempt; the other records must match even when the search settings may grow.
    if (!searchMayGrow) {
        EXPECT_TRUE(before.searchSettings == after.searchSettings) << "Search1 changed";
    }
    EXPECT_EQ(before.programExceptions, after.programExceptions);
    EXPECT_EQ(before.peerToPeerExceptions, after.peerToPeerExceptions);
    EXPECT_EQ(before.printers, after.printers);
    EXPECT_EQ(before.ports, after.ports);
}

// For size 10 the vector has 138 bytes: guard 0 to 63, buffer 64 to 73, guard 74 to 137. With size
// 0, data() is still a valid pointer, to the rear guard.
GuardedBuffer::GuardedBuffer(std::uint32_t size)
    : size_(size), bytes_(kGuard + size + kGuard, kFill) {}

bool GuardedBuffer::guardsIntact() const {
    auto fill = [](unsigned char c) { return c == kFill; };
    return std::all_of(bytes_.begin(), bytes_.begin() + kGuard, fill) &&
           std::all_of(bytes_.end() - kGuard, bytes_.end(), fill);
}

// True for size 0, as there is no byte to look at.
bool GuardedBuffer::holdsNoOutput() const {
    return std::all_of(bytes_.begin() + kGuard, bytes_.begin() + kGuard + size_,
                       [](unsigned char c) { return c == kFill || c == 0; });
}

// The count may be a length the callee reported, so it is capped: 5000 for a buffer of 4096 gives
// 4096 bytes.
std::string GuardedBuffer::contents(std::uint32_t count) const {
    const auto start = bytes_.begin() + kGuard;
    return std::string(start, start + std::min(count, size_));
}

// Copied bytewise because the offset need not be aligned. The four bytes must fit: with size 10
// the largest offset is 6, and 7 would already alter the rear guard.
std::uint32_t* GuardedBuffer::lengthAt(std::uint32_t offset, std::uint32_t value) {
    std::memcpy(data() + offset, &value, sizeof value);
    return reinterpret_cast<std::uint32_t*>(data() + offset);
}

std::uint32_t GuardedBuffer::readLengthAt(std::uint32_t offset) const {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes_.data() + kGuard + offset, sizeof value);
    return value;
}

}  // namespace kmxtest

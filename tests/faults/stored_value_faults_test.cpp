// Every registry value the exports read, stored in every malformed way a registry allows: the
// export answers a defined code, the stored value stays exactly as it was (no failed call replaces
// or deletes it), and the library answers the next call as usual.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "faults_support.h"
#include "settings/basic_settings64.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/renamed_library.h"
#include "support/search_settings.h"
#include "support/simulator.h"

namespace {

using kmxtest::faults::dword;
using kmxtest::faults::malformations;
using kmxtest::faults::Malformed;
using kmxtest::RawValue;
using kmxtest::readRaw;
using kmxtest::writeRaw;

// "fe": the Fenwhistle Devices family, this test program's alone.
const char kLibrary[] = "fevalinst.dll";
const std::string kFamily = "Software\\Fenwhistle Devices";
const std::string kShared = kFamily + "\\Kmx\\Shared\\";
const std::string kSharedSettings = kShared + "Settings";
const std::string kSearchKey = kmxtest::searchKeyOf(kFamily);
const std::string kTransportKey = kFamily + "\\Kmx\\Local\\feva\\Transports\\Network";
const char kNewRecord[] = "<PcName>6e00</PcName><PinNumber>1</PinNumber><CodePage>1</CodePage>";

class StoredValueFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        kmxtest::faults::removeTree(kFamily);
        sim_.reset(new kmxtest::SimulatedDevices(R"({"devices": [
            {"kind": "hid", "port": "P1"},
            {"kind": "hid", "port": "DUP", "refusesHostInfo": true}]})"));
        library_.reset(new kmxtest::RenamedLibrary(kLibrary, kmxtest::clientLibraryName().c_str()));
    }
    void TearDown() override {
        library_.reset();
        sim_.reset();
        kmxtest::faults::removeTree(kFamily);
    }
    const kmxtest::LoadedLibrary& library() { return **library_; }
    kmxtest::TextResult getHostInfo(std::uint32_t size = 100000) {
        return kmxtest::callOut(library().get<kmxtest::OutFn>("GetScannerHostInfoKmx"), size);
    }
    int setHostInfo(const std::string& params) {
        return library().params("SetScannerHostInfoKmx")(params.c_str());
    }
    // Stores `m` as `name` below `key`, in a store without anything else; answers it as read.
    RawValue store(const std::string& key, const char* name, const Malformed& m) {
        kmxtest::faults::removeTree(kFamily);
        writeRaw(key, name, m.type, m.bytes);
        sim_->clearJournal();
        return readRaw(key, name);
    }

    std::unique_ptr<kmxtest::SimulatedDevices> sim_;
    std::unique_ptr<kmxtest::RenamedLibrary> library_;
};

// The host-info record: text is handed out as stored (never rewritten); anything else is not a
// record (13), for the get and for a set, which then writes nothing and contacts no scanner. A
// set the scanners refuse (52) puts back exactly the bytes and type that were stored.
TEST_F(StoredValueFaultTest, HostInfoRecord) {
    const std::string record =
        "<PcName>4100</PcName><CodePage>1252</CodePage><PinNumber>4321</PinNumber>";
    for (const Malformed& m : malformations(record)) {
        SCOPED_TRACE(m.what);
        const RawValue before = store(kSharedSettings, "HostInfo1", m);

        const kmxtest::TextResult got = getHostInfo();
        EXPECT_EQ(m.text ? 0 : ERROR_INVALID_DATA, got.result);
        if (m.text) {
            EXPECT_EQ(m.readsAs, got.text);
            EXPECT_EQ(m.readsAs.size() + 1, got.length);
            const kmxtest::TextResult small = getHostInfo(16);
            EXPECT_EQ(m.readsAs.size() < 16 ? 0 : ERROR_INSUFFICIENT_BUFFER, small.result);
            EXPECT_EQ(m.readsAs.size() + 1, small.length);
        }
        EXPECT_TRUE(before == readRaw(kSharedSettings, "HostInfo1"));

        EXPECT_EQ(m.text ? ERROR_DUP_NAME : ERROR_INVALID_DATA,
                  setHostInfo(std::string("<PORTNAME>DUP</PORTNAME>") + kNewRecord));
        EXPECT_TRUE(before == readRaw(kSharedSettings, "HostInfo1"));
        EXPECT_EQ(m.text ? 1 : 0, sim_->count("KmxOpenHid"));
    }
    // Once the value is gone the library makes and answers its own record again.
    kmxtest::faults::removeTree(kFamily);
    EXPECT_EQ(0, getHostInfo().result);
    EXPECT_EQ(0, setHostInfo(std::string("<PORTNAME>P1</PORTNAME>") + kNewRecord));
    EXPECT_EQ(kNewRecord, std::string(readRaw(kSharedSettings, "HostInfo1").bytes.c_str()));
}

// The PIN of a new record: four decimal digits read as text, anything else the default 6913.
// The configured value is only read, never replaced.
TEST_F(StoredValueFaultTest, DefaultPinNumber) {
    for (const Malformed& m : malformations("1234")) {
        SCOPED_TRACE(m.what);
        const RawValue before = store(kSharedSettings, "DefaultPinNumber", m);
        const kmxtest::TextResult got = getHostInfo();
        EXPECT_EQ(0, got.result);
        const bool pin = m.text && m.readsAs == "1234";
        EXPECT_NE(std::string::npos, got.text.find(pin ? "<PinNumber>1234</PinNumber>"
                                                       : "<PinNumber>6913</PinNumber>"))
            << got.text;
        EXPECT_TRUE(before == readRaw(kSharedSettings, "DefaultPinNumber"));
    }
}

// The search settings: text is extended with the new entry; anything else is kept as it is
// (13) and no discovery runs.
TEST_F(StoredValueFaultTest, SearchSettings) {
    const std::string settings = "<LocalSubnets>1</LocalSubnets><Other>o</Other>";
    for (const Malformed& m : malformations(settings)) {
        SCOPED_TRACE(m.what);
        const RawValue before = store(kSearchKey, "Search1", m);
        EXPECT_EQ(m.text ? 0 : ERROR_INVALID_DATA,
                  library().params("RegisterRemoteSubnetsKmx")(
                      "<RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets>"));
        const RawValue after = readRaw(kSearchKey, "Search1");
        if (m.text) {
            EXPECT_EQ(static_cast<DWORD>(REG_SZ), after.type);
            const std::string expected =
                m.readsAs + "<RemoteSubnets>10.1.0.0|1:255.255.0.0;</RemoteSubnets>";
            EXPECT_EQ(expected, std::string(after.bytes.c_str()));
            EXPECT_EQ(1, sim_->count("KmxDiscovery"));
        } else {
            EXPECT_TRUE(before == after);
            EXPECT_EQ(0, sim_->count("KmxDiscovery"));
        }
    }
}

// The network transport is named by value names alone: a value of any type or size names it.
TEST_F(StoredValueFaultTest, NetworkTransportNames) {
    for (const Malformed& m : malformations("x")) {
        SCOPED_TRACE(m.what);
        const RawValue before = store(kTransportKey, "VLP3", m);
        EXPECT_EQ(0, setHostInfo(kNewRecord));
        EXPECT_EQ(1, sim_->count("KmxEnumHids(1, \"VLP3\""));
        EXPECT_TRUE(before == readRaw(kTransportKey, "VLP3"));
    }
}

// The firewall preferences are only written, never read: a value of any type or size is
// replaced by the REG_DWORD the call was asked for.
TEST_F(StoredValueFaultTest, FirewallPreferencesReplaceWhateverWasStored) {
    const std::string key = kFamily + "\\Kmx\\Local\\feva\\Settings";
    for (const Malformed& m : malformations("1")) {
        SCOPED_TRACE(m.what);
        store(key, "ProgramFirewallExceptionsEnabled", m);
        writeRaw(key, "PeerToPeerFirewallExceptionsEnabled", m.type, m.bytes);
        EXPECT_EQ(0, library().params("EnableFirewallExceptionsKmx")(
                         "<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION>"
                         "<KMXP2PEXCEPTION>0</KMXP2PEXCEPTION>"));
        EXPECT_TRUE(readRaw(key, "ProgramFirewallExceptionsEnabled") ==
                    (RawValue{true, REG_DWORD, std::string("\1\0\0\0", 4)}));
        EXPECT_TRUE(readRaw(key, "PeerToPeerFirewallExceptionsEnabled") ==
                    (RawValue{true, REG_DWORD, std::string(4, '\0')}));
    }
}

// The numbers the settings read (the inbox flag, the supported devices, the uninstall choice):
// a number is a REG_DWORD of exactly four bytes. Anything else reads as no number, with 13 for a
// value of another type or size and 234 for one too large for four bytes; the value is kept.
TEST(StoredNumberFaultTest, OnlyAFourByteDwordIsANumber) {
    kmxtest::faults::removeTree(kFamily);
    const std::string key = kFamily + "\\Kmx\\Local\\feva\\Settings";
    kmx::BasicSettings64 store(kFamily + "\\Kmx", "feva", HKEY_LOCAL_MACHINE);
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;
        DWORD error;  // 0: read as the number 0x04030201
    } cases[] = {
        {"REG_DWORD", REG_DWORD, dword(4), 0},
        {"REG_DWORD of 2 bytes", REG_DWORD, dword(2), ERROR_INVALID_DATA},
        {"REG_DWORD of 8 bytes", REG_DWORD, dword(8), ERROR_MORE_DATA},
        {"empty REG_DWORD", REG_DWORD, "", ERROR_INVALID_DATA},
        {"REG_QWORD", REG_QWORD, dword(8), ERROR_MORE_DATA},
        {"REG_BINARY of 4 bytes", REG_BINARY, dword(4), ERROR_INVALID_DATA},
        {"REG_SZ \"1\"", REG_SZ, std::string("1\0", 2), ERROR_INVALID_DATA},
        {"REG_SZ of 70,000 bytes", REG_SZ, std::string(70000, '1'), ERROR_MORE_DATA},
        {"REG_MULTI_SZ", REG_MULTI_SZ, std::string("1\0\0", 3), ERROR_INVALID_DATA},
        {"REG_NONE", REG_NONE, "", ERROR_INVALID_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(key, "Inbox", c.type, c.bytes);
        const RawValue before = readRaw(key, "Inbox");
        unsigned long value = 7;
        const kmx::StoreStatus read = store.getULong("Settings\\", "Inbox", value, kmx::Local);
        EXPECT_EQ(c.error == 0, static_cast<bool>(read));
        EXPECT_EQ(c.error, read.code());
        EXPECT_EQ(c.error == 0 ? 0x04030201ul : 7ul, value);
        EXPECT_TRUE(before == readRaw(key, "Inbox"));
    }
    kmxtest::faults::removeTree(kFamily);
}

}  // namespace

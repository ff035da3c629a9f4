// GetScannerHostInfoKmx and SetScannerHostInfoKmx: the record in the real registry, presented to
// simulated scanners.
#include "device/host_info.h"

#include <windows.h>
#include <sddl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "device_test_support.h"
#include "foundation/exception.h"
#include "settings/record_lock.h"
#include "settings/registry_key64.h"
#include "support/child_process.h"
#include "support/paths.h"
#include "support/registry.h"

using kmx::RegistryKey64;
using kmxtest::DeviceExportTest;

namespace {

const std::string kBrand = "Software\\Norvane Imaging";  // the family of the built library's id
const std::string kShared = kBrand + "\\Kmx\\Shared";
const std::string kRecordKey = kShared + "\\Settings";
const char kDefaultPc01[] =
    "<PcName>50432d303100</PcName><CodePage>1252</CodePage><PinNumber>6913</PinNumber>";

TEST(HostInfoRecordTest, DefaultRecordLayout) {
    EXPECT_EQ(kDefaultPc01, kmx::defaultHostInfo("PC-01", 1252, "6913"));
    EXPECT_EQ(81u, std::string(kDefaultPc01).size());
    // Only the first 14 characters of a long name, then the zero byte: 30 hex digits.
    const std::string record = kmx::defaultHostInfo("ABCDEFGHIJKLMNOPQRS", 932, "1234");
    EXPECT_EQ(
        "<PcName>4142434445464748494a4b4c4d4e00</PcName><CodePage>932</CodePage>"
        "<PinNumber>1234</PinNumber>",
        record);
    EXPECT_EQ("00", kmx::hexEncode(""));
    EXPECT_EQ("ff0a00", kmx::hexEncode("\xff\n"));
    for (const char* pin : {"0000", "6913", "1234"}) EXPECT_TRUE(kmx::isFourDigitPin(pin)) << pin;
    for (const char* pin : {"", "123", "12345", "12a4", " 123", "+123"})
        EXPECT_FALSE(kmx::isFourDigitPin(pin)) << pin;
}

class HostInfoTest : public DeviceExportTest {
protected:
    void SetUp() override {
        RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
        useScenario(R"({"devices": [
            {"kind": "hid", "port": "P1"},
            {"kind": "hid", "port": "DUP", "refusesHostInfo": true}]})");
    }
    void TearDown() override {
        RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
    }
    kmxtest::TextResult get(std::uint32_t size = 256) {
        return kmxtest::callOut(library.get<kmxtest::OutFn>("GetScannerHostInfoKmx"), size);
    }
    int set(const char* params) { return library.params("SetScannerHostInfoKmx")(params); }
    // The stored record, or "<none>".
    std::string stored() {
        try {
            RegistryKey64 key =
                RegistryKey64::openExisting(kRecordKey, HKEY_LOCAL_MACHINE, KEY_READ);
            std::string record;
            return key.getValue("HostInfo1", record) ? record : "<none>";
        } catch (const kmx::Win32Exception&) {
            return "<none>";
        }
    }
    void store(const std::string& record) {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(kRecordKey, HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess);
        key.setValue("HostInfo1", record);
    }
    FILETIME lastWrite() {
        RegistryKey64 key = RegistryKey64::openExisting(kRecordKey, HKEY_LOCAL_MACHINE, KEY_READ);
        FILETIME time = {};
        ::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, &time);
        return time;
    }
};

const char kComputerNameKey[] =
    "System\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName";

// The machine's name as the test wants it: Wine reads the computer name from the registry. (The
// code page follows the locale Wine started with; the record's layout for any code page is
// checked in HostInfoRecordTest.)
class ComputerName {
public:
    explicit ComputerName(const std::string& name) {
        RegistryKey64 key = RegistryKey64::openExisting(kComputerNameKey, HKEY_LOCAL_MACHINE,
                                                        KEY_READ | KEY_SET_VALUE);
        key.getValue("ComputerName", saved_);
        key.setValue("ComputerName", name);
    }
    ~ComputerName() {
        RegistryKey64 key =
            RegistryKey64::openExisting(kComputerNameKey, HKEY_LOCAL_MACHINE, KEY_SET_VALUE);
        key.setValue("ComputerName", saved_);
    }

private:
    std::string saved_;
};

TEST_F(HostInfoTest, FirstGetStoresTheDefaultRecordOfThisComputer) {
    ASSERT_EQ(1252u, ::GetACP()) << "the test bed runs Wine in an English locale";
    const struct {
        const char* name;
        std::string record;
    } cases[] = {
        {"PC-01", kDefaultPc01},
        // The longest NetBIOS name, cut to its first 14 characters.
        {"WORKSTATION-123",
         "<PcName>574f524b53544154494f4e2d313200</PcName><CodePage>1252</CodePage>"
         "<PinNumber>6913</PinNumber>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
        kmxtest::ChildResult result;
        {
            ComputerName name(c.name);
            result = kmxtest::runProcess("\"" + kmxtest::binDir() +
                                         "kmxcall.exe\" GetScannerHostInfoKmx");
        }
        EXPECT_EQ(0u, result.exitCode) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("  output: " + c.record + "\n"))
            << result.output;
        EXPECT_NE(std::string::npos,
                  result.output.find("  length: " + std::to_string(c.record.size() + 1) + "\n"));
        EXPECT_EQ(c.record, stored());
    }
}

TEST_F(HostInfoTest, LaterGetsReturnTheStoredRecordWithoutWriting) {
    auto first = get();
    ASSERT_EQ(0, first.result);
    const FILETIME written = lastWrite();
    ::Sleep(20);
    auto second = get();
    EXPECT_EQ(0, second.result);
    EXPECT_EQ(first.text, second.text);
    const FILETIME after = lastWrite();
    EXPECT_EQ(0, ::CompareFileTime(&written, &after));
    store("<PcName>61</PcName>");  // whatever is stored is the record
    EXPECT_EQ("<PcName>61</PcName>", get().text);
}

// An immediate installer action runs with a standard user's token, which may read the record
// below HKEY_LOCAL_MACHINE but not write it: a stored record is read with read access alone.
// The key's list grants reading only; whoever makes a key keeps the right to change its list.
TEST_F(HostInfoTest, AStoredRecordIsReadFromAKeyOpenOnlyForReading) {
    store("<PcName>61</PcName>");
    const auto listTo = [](const char* sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1,
                                                                           &descriptor, nullptr));
        RegistryKey64 key = RegistryKey64::openExisting(kRecordKey, HKEY_LOCAL_MACHINE, WRITE_DAC);
        EXPECT_EQ(ERROR_SUCCESS,
                  ::RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor));
        ::LocalFree(descriptor);
    };
    listTo("D:P(A;;KR;;;WD)");
    kmx::UniqueKey writable;
    const LONG refused = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey.c_str(), 0,
                                         kmx::kKeyWriteAccess | KEY_WOW64_64KEY,
                                         writable.receive());
    const auto answer = get();
    listTo("D:P(A;;KA;;;WD)");
    ASSERT_EQ(ERROR_ACCESS_DENIED, refused) << "the registry does not enforce the key's list";
    EXPECT_EQ(0, answer.result);
    EXPECT_EQ("<PcName>61</PcName>", answer.text);
}

// Another installer holding the record's lock (while it stores its own record) keeps out only a
// get that must make the default; that get then looks again and answers what the holder stored.
TEST_F(HostInfoTest, OnlyMakingTheDefaultWaitsForTheRecordLock) {
    const char kHolders[] = "<PcName>486f6c64657200</PcName>";
    const struct {
        const char* storedBefore;  // null: no record yet
        bool waits;
    } cases[] = {{kDefaultPc01, false}, {nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedBefore ? "stored record" : "no record");
        RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
        if (c.storedBefore) store(c.storedBefore);
        std::atomic<bool> answered{false};
        kmxtest::TextResult answer = {};
        std::thread reader;
        {
            kmx::RecordLock held(kRecordKey, "HostInfo1");
            reader = std::thread([&] {
                answer = get();
                answered = true;
            });
            for (int waited = 0; waited < 3000 && !answered; waited += 10) ::Sleep(10);
            EXPECT_EQ(!c.waits, answered.load());
            if (c.waits) store(kHolders);
        }
        reader.join();
        EXPECT_EQ(0, answer.result);
        EXPECT_EQ(c.storedBefore ? c.storedBefore : kHolders, answer.text);
        EXPECT_EQ(answer.text, stored());
    }
}

TEST_F(HostInfoTest, SmallBufferStillStoresTheDefault) {
    auto r = get(0);
    EXPECT_EQ(122, r.result);
    EXPECT_EQ(stored().size() + 1, r.length);
    EXPECT_NE("<none>", stored());
    EXPECT_TRUE(r.guardIntact);
    std::uint32_t length = 0;
    EXPECT_EQ(87, library.get<kmxtest::OutFn>("GetScannerHostInfoKmx")(nullptr, 10, &length));
}

TEST_F(HostInfoTest, DefaultPinComesFromTheProductSettings) {
    const struct {
        DWORD type;
        std::string data;
        const char* pin;
    } cases[] = {
        {REG_SZ, "1234", "1234"},
        {REG_SZ, "12a4", "6913"},
        {REG_SZ, "12345", "6913"},
        {REG_DWORD, std::string("\xd2\x04\0\0", 4), "6913"},
    };
    for (const auto& c : cases) {
        RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
        {
            RegistryKey64 key =
                RegistryKey64::openOrCreate(kRecordKey, HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess);
            const DWORD size = static_cast<DWORD>(c.type == REG_SZ ? c.data.size() + 1 : 4);
            ASSERT_EQ(ERROR_SUCCESS,
                      ::RegSetValueExA(key.get(), "DefaultPinNumber", 0, c.type,
                                       reinterpret_cast<const BYTE*>(c.data.c_str()), size));
        }
        EXPECT_NE(std::string::npos, get().text.find(std::string("<PinNumber>") + c.pin + "<"))
            << c.data;
    }
}

TEST_F(HostInfoTest, SetStoresTheParametersWithoutThePort) {
    EXPECT_EQ(0, set("<PORTNAME>P1</PORTNAME><PcName>x</PcName><PinNumber>1</PinNumber>"
                     "<CodePage>1252</CodePage><Extra>kept</Extra>"));
    EXPECT_EQ(
        "<PcName>x</PcName><PinNumber>1</PinNumber><CodePage>1252</CodePage><Extra>kept</Extra>",
        stored());
    EXPECT_EQ(1, sim().count("KmxOpenHid(1, 1) -> 0"));
    // Empty values are fine.
    EXPECT_EQ(0, set("<PORTNAME>P1</PORTNAME><PcName></PcName><PinNumber></PinNumber><CodePage></"
                     "CodePage>"));
    EXPECT_EQ("<PcName></PcName><PinNumber></PinNumber><CodePage></CodePage>", stored());
    expectBalanced();
}

TEST_F(HostInfoTest, SetNeedsAllThreeTags) {
    store("before");
    for (const char* params : {"<PinNumber>1</PinNumber><CodePage>1</CodePage>",
                               "<PcName>x</PcName><CodePage>1</CodePage>",
                               "<PcName>x</PcName><PinNumber>1</PinNumber>", "",
                               // Written inside the port's element: the stored record would
                               // lack them.
                               "<PORTNAME>P1<PcName>x</PcName><PinNumber>1</PinNumber><CodePage>1"
                               "</CodePage></PORTNAME>",
                               "<PcName>x</PcName><PORTNAME>P1<PinNumber>1</PinNumber></PORTNAME>"
                               "<CodePage>1</CodePage>"})
        EXPECT_EQ(87, set(params)) << params;
    EXPECT_EQ(87, set(nullptr));
    EXPECT_EQ("before", stored());
    EXPECT_TRUE(sim().journal().empty());
}

// The markers of every tag the record holds, and bare angle brackets, at the start, in the middle
// and at the end of each field's value: the record would read otherwise for the next reader, so
// the set is refused before anything is stored or any scanner is asked.
TEST_F(HostInfoTest, MarkupInAFieldIsRefused) {
    const char* const fields[][2] = {{"PcName", "4f666669636500"}, {"PinNumber", "1234"},
                                     {"CodePage", "1252"}, {"Extra", "kept"}};
    const char* const markup[] = {"<PcName>", "</PcName>", "<PinNumber>", "</PinNumber>",
                                  "<CodePage>", "</CodePage>", "<", ">"};
    store("before");
    for (std::size_t field = 0; field < std::size(fields); ++field) {
        for (const char* mark : markup) {
            for (int where = 0; where < 3; ++where) {
                std::string params;
                for (const auto& other : fields) {
                    std::string value = other[1];
                    if (&other == &fields[field]) {
                        const std::size_t at =
                            where == 0 ? 0 : where == 1 ? value.size() / 2 : value.size();
                        value.insert(at, mark);
                    }
                    params += std::string("<") + other[0] + ">" + value + "</" + other[0] + ">";
                }
                EXPECT_EQ(87, set(("<PORTNAME>P1</PORTNAME>" + params).c_str())) << params;
            }
        }
    }
    for (const char* params :
         {"<PcName>a</PcName><PcName>b</PcName><PinNumber>1</PinNumber><CodePage>1</CodePage>",
          "<PcName>a</PcName><PinNumber>1</PinNumber><CodePage>1</CodePage><Open>x"})
        EXPECT_EQ(87, set(params)) << params;
    EXPECT_EQ("before", stored());
    EXPECT_TRUE(sim().journal().empty());
    EXPECT_EQ(0, set("<PORTNAME>P1</PORTNAME><PcName>4f666669636500</PcName>"
                     "<PinNumber>1234</PinNumber><CodePage>1252</CodePage>"));
    EXPECT_EQ(1, sim().count("KmxOpenHid(1, 1) -> 0"));
}

// A set the scanner refuses puts back the previous value byte for byte, however it was stored:
// the registry's own bytes are compared, past any conversion of the 8-bit interface.
TEST_F(HostInfoTest, RefusedSetPutsBackEveryStoredFormByteForByte) {
    const std::string record = kmxtest::wideBytes("<PcName>4100</PcName><PinNumber>1</PinNumber>");
    const std::string zero(2, '\0');
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;
    } forms[] = {
        {"terminated", REG_SZ, record + zero},
        {"no terminator", REG_SZ, record},
        {"text after a zero, no final zero", REG_SZ, record + zero + kmxtest::wideBytes("tail")},
        {"text after a zero", REG_SZ, record + zero + kmxtest::wideBytes("tail") + zero},
        {"odd byte count", REG_SZ, record + "x"},
        {"empty", REG_SZ, ""},
        {"one zero", REG_SZ, zero},
        {"REG_EXPAND_SZ, no terminator", REG_EXPAND_SZ, kmxtest::wideBytes("%TEMP%")},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        kmxtest::writeStored(kRecordKey, "HostInfo1", form.type, form.bytes);
        for (int set = 0; set < 5; ++set) {
            EXPECT_EQ(52, this->set("<PORTNAME>DUP</PORTNAME><PcName>n</PcName>"
                                    "<PinNumber>1</PinNumber><CodePage>1</CodePage>"));
            const kmxtest::RawValue after = kmxtest::readStored(kRecordKey, "HostInfo1");
            EXPECT_EQ(form.type, after.type);
            EXPECT_TRUE(after.bytes == form.bytes) << after.bytes.size() << " bytes after, "
                                                   << form.bytes.size() << " before";
        }
    }
}

TEST_F(HostInfoTest, ScannersThatRefuseTheNameRestoreThePreviousRecord) {
    const char* record = "<PcName>n</PcName><PinNumber>1</PinNumber><CodePage>1</CodePage>";
    const struct {
        const char* port;  // "" for all scanners
        const char* scenario;
        int result;
        bool restored;
        int opens;
    } cases[] = {
        {"DUP", nullptr, 52, true, 1},
        {"NOWHERE", nullptr, 0, false, 0},  // no device behind the port: the record stays
        {"", R"({"devices": []})", 0, false, 0},
        {"", R"({"devices": [{"kind": "hid", "port": "A", "refusesHostInfo": true},
                             {"kind": "hid", "port": "B"}]})",
         52, true, 1},
        {"", R"({"devices": [{"kind": "hid", "port": "A", "failures": {"KmxOpenHid": 5}},
                             {"kind": "hid", "port": "B", "failures": {"KmxOpenHid": 5}}]})",
         31, true, 2},
        {"", R"({"devices": [{"kind": "hid", "port": "A", "failures": {"KmxOpenHid": 5}},
                             {"kind": "hid", "port": "B"}]})",
         0, false, 2},
        // An enumeration that lists nothing fails the call with its own code, except that its
        // 122 is about the library's buffer, not the caller's.
        {"", R"({"devices": [], "failures": {"KmxEnumHids": 1460}})", 1460, true, 0},
        {"", R"({"devices": [], "failures": {"KmxEnumHids": 122}})", 13, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + (c.scenario ? c.scenario : ""));
        if (c.scenario) useScenario(c.scenario);
        store("previous");
        const std::string params =
            (*c.port ? std::string("<PORTNAME>") + c.port + "</PORTNAME>" : std::string()) + record;
        EXPECT_EQ(c.result, set(params.c_str()));
        EXPECT_EQ(c.restored ? "previous" : record, stored());
        EXPECT_EQ(c.opens, sim().count("KmxOpenHid"));
        expectBalanced();
        SetUp();
    }
}

// Without a previous record there is nothing to put back: the value goes, and the next get
// builds this computer's default again instead of handing scanners an empty name.
TEST_F(HostInfoTest, RestoringWithoutAPreviousRecordRemovesIt) {
    EXPECT_EQ(52, set("<PORTNAME>DUP</PORTNAME><PcName>n</PcName><PinNumber>1</PinNumber>"
                      "<CodePage>1</CodePage>"));
    EXPECT_EQ("<none>", stored());
    auto r = get();
    EXPECT_EQ(0, r.result);
    EXPECT_NE(std::string::npos, r.text.find("<PinNumber>6913</PinNumber>")) << r.text;
    EXPECT_EQ(r.text, stored());
}

// When the scanners cannot be reached because the client library is missing or incomplete, the
// caller learns it (as from every device export) and the record is not left as if presented.
TEST_F(HostInfoTest, ClientLibraryProblemsAreReportedAndTheRecordRestored) {
    const char* record = "<PcName>n</PcName><PinNumber>1</PinNumber><CodePage>1</CodePage>";
    const struct {
        const char* fileName;  // "nv..." keeps the family, and so the record's key
        const char* client;
        const char* port;
        int result;
    } cases[] = {
        {"nvx1inst.dll", nullptr, "P1", ERROR_MOD_NOT_FOUND},
        {"nvx2inst.dll", nullptr, "", ERROR_MOD_NOT_FOUND},
        {"nvx3inst.dll", "kmxsim-without-device-io.dll", "", ERROR_PROC_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        store("previous");
        kmxtest::RenamedLibrary renamed(c.fileName, c.client);
        const std::string params =
            (*c.port ? std::string("<PORTNAME>") + c.port + "</PORTNAME>" : std::string()) + record;
        EXPECT_EQ(c.result, (*renamed).params("SetScannerHostInfoKmx")(params.c_str()));
        EXPECT_EQ("previous", stored());
    }
}

// A record of another type is not a record: both exports say so and neither replaces it.
TEST_F(HostInfoTest, ARecordOfAnotherTypeAnswers13AndStays) {
    {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(kRecordKey, HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess);
        key.setValue("HostInfo1", 1234ul);
    }
    EXPECT_EQ(ERROR_INVALID_DATA, get().result);
    EXPECT_EQ(ERROR_INVALID_DATA,
              set("<PcName>n</PcName><PinNumber>1</PinNumber><CodePage>1</CodePage>"));
    RegistryKey64 key = RegistryKey64::openExisting(kRecordKey, HKEY_LOCAL_MACHINE, KEY_READ);
    unsigned long value = 0;
    EXPECT_TRUE(key.getValue("HostInfo1", value));
    EXPECT_EQ(1234ul, value);
}

TEST_F(HostInfoTest, RegistryFailureReachesTheCallerAndWritesNothing) {
    // A volatile parent refuses a non-volatile child: a real registry failure Wine can produce.
    {
        RegistryKey64 brand =
            RegistryKey64::openOrCreate(kBrand + "\\Kmx", HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess);
        kmx::UniqueKey shared;
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyExA(brand.get(), "Shared", 0, nullptr, REG_OPTION_VOLATILE,
                                    KEY_READ, nullptr, shared.receive(), nullptr));
    }
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, get().result);
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE,
              set("<PcName>n</PcName><PinNumber>1</PinNumber><CodePage>1</CodePage>"));
    EXPECT_EQ("<none>", stored());
    EXPECT_TRUE(sim().journal().empty());  // no device was contacted
}

TEST_F(HostInfoTest, ConcurrentSetsEachPresentTheRecordToEveryScanner) {
    useScenario(R"({"devices": [{"kind": "hid", "port": "A"}, {"kind": "hid", "port": "B"}]})");
    std::vector<std::thread> threads;
    std::vector<int> results(4, -1);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10 && results[t] <= 0; ++i)
                results[t] =
                    set("<PcName>n</PcName><PinNumber>1</PinNumber><CodePage>1</CodePage>");
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(std::vector<int>(4, 0), results);
    EXPECT_EQ(80, sim().count("KmxOpenHid"));
    expectBalanced();
}

}  // namespace

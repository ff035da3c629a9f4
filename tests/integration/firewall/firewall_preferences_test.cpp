// EnableFirewallExceptionsKmx in the real registry: the two preference values of the product's
// Local "Settings" key. The library runs as a copy named for a family no other test uses, so its
// settings live under a brand key of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/exception.h"
#include "integration/firewall/firewall_exceptions.h"
#include "settings/basic_settings64.h"
#include "settings/registry_key64.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/simulator.h"

namespace kmxtest {

namespace {

const char kBrand[] = "Software\\Kestimar Labs";
const std::string kLocalScope = std::string(kBrand) + "\\Kmx\\Local\\kifw";
const std::string kSettings = kLocalScope + "\\Settings";
const char kNetwork[] = "ProgramFirewallExceptionsEnabled";
const char kPeerToPeer[] = "PeerToPeerFirewallExceptionsEnabled";

class FirewallPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    static void clean() {
        kmx::RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
    }
    int enable(const char* params) { return library.params("EnableFirewallExceptionsKmx")(params); }
    // The stored value, or -1 when there is none.
    long stored(const char* name) {
        try {
            kmx::RegistryKey64 key =
                kmx::RegistryKey64::openExisting(kSettings, HKEY_LOCAL_MACHINE, KEY_READ);
            unsigned long value = 0;
            return key.getValue(name, value) ? static_cast<long>(value) : -1;
        } catch (const kmx::Win32Exception&) {
            return -1;
        }
    }
    void store(const char* name, unsigned long value) {
        kmx::RegistryKey64 key =
            kmx::RegistryKey64::openOrCreate(kSettings, HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess);
        key.setValue(name, value);
    }

    ScopedCopy copy{libraryPath(), binDir() + "kifwinst.dll"};
    LoadedLibrary library{copy.path()};
};

TEST_F(FirewallPreferencesTest, ExactlyOneMeansYesAnythingElseNoEmptyLeavesTheValue) {
    const struct {
        const char* params;
        long network;
        long peerToPeer;
    } cases[] = {
        {"<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION>", 1, 7},
        {"<KMXNETWORKEXCEPTION>yes</KMXNETWORKEXCEPTION>", 0, 7},
        {"<KMXP2PEXCEPTION>1</KMXP2PEXCEPTION>", 7, 1},
        {"<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION><KMXP2PEXCEPTION>0</KMXP2PEXCEPTION>", 1, 0},
        {"<KMXNETWORKEXCEPTION></KMXNETWORKEXCEPTION><KMXP2PEXCEPTION>01</KMXP2PEXCEPTION>", 7, 0},
        {"<KMXNETWORKEXCEPTION>1 </KMXNETWORKEXCEPTION><KMXP2PEXCEPTION>TRUE</KMXP2PEXCEPTION>", 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        store(kNetwork, 7);
        store(kPeerToPeer, 7);
        EXPECT_EQ(0, enable(c.params));
        EXPECT_EQ(c.network, stored(kNetwork));
        EXPECT_EQ(c.peerToPeer, stored(kPeerToPeer));
    }
}

TEST_F(FirewallPreferencesTest, NothingToWriteAnswers87) {
    for (const char* params :
         {"", "<KMXNETWORKEXCEPTION></KMXNETWORKEXCEPTION>", "<OTHER>1</OTHER>"}) {
        EXPECT_EQ(ERROR_INVALID_PARAMETER, enable(params)) << params;
    }
    EXPECT_EQ(ERROR_INVALID_PARAMETER, enable(nullptr));
    EXPECT_EQ(-1, stored(kNetwork));
}

TEST_F(FirewallPreferencesTest, AMissingStoreIsCreated) {
    EXPECT_EQ(0, enable("<KMXP2PEXCEPTION>1</KMXP2PEXCEPTION>"));
    EXPECT_EQ(1, stored(kPeerToPeer));
    EXPECT_EQ(-1, stored(kNetwork));
}

// Registry ACLs are not enforced by Wine; a volatile scope key refuses the non-volatile
// "Settings" key below it (1021), which makes the write fail for real.
TEST_F(FirewallPreferencesTest, AFailingWriteAnswersTheRegistryError) {
    kmx::RegistryKey64::openOrCreate(std::string(kBrand) + "\\Kmx\\Local", HKEY_LOCAL_MACHINE,
                                     kmx::kKeyWriteAccess);
    kmx::UniqueKey scope;
    ASSERT_EQ(
        ERROR_SUCCESS,
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kLocalScope.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                          KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, scope.receive(), nullptr));
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE,
              enable("<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION><KMXP2PEXCEPTION>1"
                     "</KMXP2PEXCEPTION>"));
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, enable("<KMXP2PEXCEPTION>1</KMXP2PEXCEPTION>"));
}

// A store whose writes fail with `error`, leaving another error as the thread's last error (as
// any call between the failure and its reader may): the failure's code travels as the answer.
class FailingStore : public kmx::BasicSettings64 {
public:
    explicit FailingStore(LONG error)
        : BasicSettings64("Software\\KmxTests\\Unused", "", HKEY_LOCAL_MACHINE), error(error) {}
    kmx::StoreStatus setULong(const std::string&, const std::string& valueName, unsigned long,
                              int) override {
        written += valueName + ";";
        ::SetLastError(ERROR_SUCCESS);
        return error;
    }
    LONG error;
    std::string written;
};

TEST(FirewallPreferences, TheFirstFailingWriteEndsTheCallWithItsCode) {
    const struct {
        LONG error;
        const char* network;
        const char* peerToPeer;
        std::string written;
    } cases[] = {
        {ERROR_ACCESS_DENIED, "1", "1", std::string(kNetwork) + ";"},
        {ERROR_CHILD_MUST_BE_VOLATILE, "", "0", std::string(kPeerToPeer) + ";"},
    };
    for (const auto& c : cases) {
        FailingStore store(c.error);
        EXPECT_EQ(c.error, kmx::writeFirewallPreferences(store, c.network, c.peerToPeer));
        EXPECT_EQ(c.written, store.written);
    }
}

}  // namespace

}  // namespace kmxtest

#include "settings/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "module_copy.h"
#include "registry_fixture.h"
#include "foundation/own_module.h"
#include "settings/localize.h"

using namespace kmx;

namespace {

// This process's Localize instance: a module named like a product of no known family, so
// everything lands under Software\Norvane Tools\Kmx\ (used by no other test program).
const char kLocalId[] = "kmts";
const std::string kBrand = "Software\\Norvane Tools";
const std::string kProduct = kBrand + "\\Kmx\\";
const std::string kLocal = kProduct + "Local\\kmts\\";

HMODULE productModule() {
    static kmxtest::ModuleCopy product(std::string(kLocalId) + "_product.dll");
    return product.get();
}

class SettingsTest : public kmxtest::RegistryTest {
protected:
    void SetUp() override {
        recordOwnModule(productModule());
        ASSERT_EQ(kLocalId, Localize::getInstance().getLocalId());
    }
    void TearDown() override {
        RegistryKey64::recurseDeleteKey(kBrand, RootKey{HKEY_LOCAL_MACHINE});
    }
};

TEST_F(SettingsTest, ScopesComeFromTheLocalizeInstance) {
    Settings settings;
    EXPECT_EQ(kLocal, settings.keyPath(Local));
    EXPECT_EQ(kProduct + "Shared\\", settings.keyPath(Shared));
    EXPECT_EQ("Software\\NorvaneTemp\\temp", settings.keyPath(2));
}

TEST_F(SettingsTest, ReadyOnceTheLocalStoreExists) {
    EXPECT_FALSE(Settings().isReady());
    Settings settings;
    EXPECT_EQ(0, settings.createLocalStore());
    EXPECT_TRUE(settings.isReady());
    EXPECT_TRUE(Settings().isReady());
    EXPECT_TRUE(keyExists(kLocal));
}

// Reached by no export: the store answers for whichever module it is asked about.
TEST_F(SettingsTest, LaserFamilyOfAModule) {
    Settings settings;
    kmxtest::ModuleCopy laser("NVUP.DLL");
    kmxtest::ModuleCopy other("tbx_setup.dll");
    EXPECT_TRUE(settings.isLaserFamily(laser.get()));
    EXPECT_FALSE(settings.isLaserFamily(other.get()));
    EXPECT_FALSE(settings.isLaserFamily(productModule()));
}

TEST_F(SettingsTest, InboxFlag) {
    Settings settings;
    EXPECT_FALSE(settings.isInbox());
    writeRaw(kLocal + "Settings", "Inbox", 0);
    EXPECT_FALSE(settings.isInbox());
    writeRaw(kLocal + "Settings", "Inbox", 3);
    EXPECT_TRUE(settings.isInbox());
}

TEST_F(SettingsTest, NetworkTransportFromValueNamesOrTransportLibraries) {
    Settings settings;
    std::string transport = "stale";
    EXPECT_EQ(1168, settings.getNetworkTransport(transport));
    EXPECT_EQ("", transport);

    char system[MAX_PATH];
    ::GetSystemDirectoryA(system, MAX_PATH);
    const std::string library = std::string(system) + "\\" + kLocalId + "vlp1.dll";
    std::ofstream(library).put('x');
    EXPECT_EQ(0, settings.getNetworkTransport(transport));
    EXPECT_EQ("VLP1", transport);
    ::DeleteFileA(library.c_str());

    writeRaw(kLocal + "Transports\\Network", "VLP3", 1);
    writeRaw(kLocal + "Transports\\Network", "VLP1", 1);  // VLP3 wins in any order
    writeRaw(kLocal + "Transports\\Network", "vlp3", 1);  // exact names only
    EXPECT_EQ(0, settings.getNetworkTransport(transport));
    EXPECT_EQ("VLP3", transport);
}

TEST_F(SettingsTest, SupportedDevicesByPrefix) {
    Settings settings;
    std::vector<std::string> devices;
    EXPECT_EQ(1168, settings.getSupportedDevices(devices, "ab"));
    writeRaw(kLocal + "Runtime\\SupportedDevices", "ABfoo", 1);
    writeRaw(kLocal + "Runtime\\SupportedDevices", "abbar", 0);
    writeRaw(kLocal + "Runtime\\SupportedDevices", "xyz", 1);
    EXPECT_EQ(0, settings.getSupportedDevices(devices, "ab"));
    EXPECT_EQ(std::vector<std::string>{"foo"}, devices);
}

TEST_F(SettingsTest, UninstallCleanUp) {
    const struct {
        bool otherProgram;
        bool keepFlag;      // DeleteStoreOnUninstall = 0
        bool printerStore;  // a value under Shared\PrinterStore
        bool result;
        bool brandKeyRemains;
    } cases[] = {
        {true, false, false, false, true},
        {false, false, false, true, false},  // flag missing: the whole brand key goes
        {false, true, true, true, true},     // asked to keep, and a printer store remains
        {false, true, false, true, false},   // asked to keep, but nothing worth keeping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        writeRaw(kLocal + "Settings", "SilentAddPort", 1);
        writeRaw(kProduct + "Shared\\Ip1\\Settings", "x", 1);
        if (c.otherProgram) writeRaw(kProduct + "Local\\kmzz\\Settings", "x", 1);
        if (c.keepFlag) writeRaw(kLocal + "Settings", "DeleteStoreOnUninstall", 0);
        if (c.printerStore) writeRaw(kProduct + "Shared\\PrinterStore", "Laser", "x");
        Settings settings;
        EXPECT_EQ(c.result, settings.deleteStore());
        EXPECT_FALSE(settings.isReady());
        EXPECT_FALSE(keyExists(kLocal));
        EXPECT_EQ(c.otherProgram, keyExists(kProduct + "Shared\\Ip1\\Settings"));
        EXPECT_EQ(c.brandKeyRemains, keyExists(kBrand));
        RegistryKey64::recurseDeleteKey(kBrand, RootKey{HKEY_LOCAL_MACHINE});
    }
}

// A list of the other programs that cannot be read might hide one: the family key stays, and the
// caller learns why. Wine's registry cannot be made to refuse the enumeration, so the list is
// refused at its one seam.
class UnlistableSettings : public Settings {
public:
    UnlistableSettings() : Settings() {}

protected:
    bool listLocalScopes(const std::string&, std::vector<std::string>&) override {
        throw kmx::Win32Exception("listLocalScopes", ERROR_ACCESS_DENIED, "", 0);
    }
};

TEST_F(SettingsTest, UninstallKeepsTheFamilyKeyWhenTheOtherProgramsCannotBeListed) {
    writeRaw(kLocal + "Settings", "SilentAddPort", 1);
    writeRaw(kProduct + "Shared\\Ip1\\Settings", "x", 1);
    UnlistableSettings settings;
    EXPECT_EQ(ERROR_ACCESS_DENIED, kmxtest::raisedCode([&] { settings.deleteStore(); }));
    EXPECT_TRUE(keyExists(kProduct + "Shared\\Ip1\\Settings"));
    EXPECT_TRUE(keyExists(kBrand));
    RegistryKey64::recurseDeleteKey(kBrand, RootKey{HKEY_LOCAL_MACHINE});
}

}  // namespace

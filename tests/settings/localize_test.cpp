/*
 * Checks the registry names derived from a module's file name: a DLL is copied and loaded under a
 * chosen name, and its local id, brand, product and scope keys and laser flag are compared with
 * expected values. The free functions take a module handle and report failure by returning 0.
 * Localize works from the one recorded module and keeps a process-wide instance, so its test runs
 * in a child process that has not made one yet. The byte layout of the brand table is checked too.
 */
#include "settings/localize.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <thread>

#include "foundation/exception.h"
#include "foundation/own_module.h"
#include "module_copy.h"
#include "settings/brand_table.h"
#include "support/child_process.h"

using namespace kmx;
using kmxtest::ModuleCopy;

namespace {

// The offsets leave 3 bytes for the code and 33 for familyKey before laserFamily at 36. The whole
// table is 960 bytes, 16 entries of 60.
TEST(BrandTableTest, ExactByteLayout) {
    EXPECT_EQ(0u, offsetof(BrandEntry, code));
    EXPECT_EQ(3u, offsetof(BrandEntry, familyKey));
    EXPECT_EQ(36u, offsetof(BrandEntry, laserFamily));
    EXPECT_EQ(40u, offsetof(BrandEntry, displayName));
    EXPECT_EQ(16u * 60u, sizeof brandTable);
    for (const BrandEntry& entry : brandTable) {
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(entry.code[0])) &&
                    std::islower(static_cast<unsigned char>(entry.code[1])) && !entry.code[2])
            << entry.code;
        // A length below the field's size shows that the terminator lies inside familyKey and the
        // text does not run on into laserFamily.
        EXPECT_LT(std::strlen(entry.familyKey), sizeof entry.familyKey);
    }
}

// Adapts the functions that fill a caller's buffer, so that a test can compare the text as a
// string. The buffer starts as "untouched", so a function that writes nothing yields that word and
// not stray bytes.
std::string call(int (*function)(HMODULE, char*), HMODULE module, int* result = nullptr) {
    char buffer[260] = "untouched";
    const int r = function(module, buffer);
    if (result) *result = r;
    return buffer;
}

TEST(KeyPathTest, NamesFollowTheModuleFileName) {
    const struct {
        const char* file;
        // The first four characters of the file name in lower case, whatever they are: "Qz.dll" is
        // so short that the dot counts, giving "qz.d".
        const char* localId;
        const char* brandKey;
        // A 0 does not mean an empty key: "zqab9.dll" matches no brand, yet a brand key is still
        // filled in and the product and scope keys build on it.
        int brandFound;
        int laser;
    } cases[] = {
        {"zqab9.dll", "zqab", "Software\\Norvane Tools", 0, 0},
        {"NVUP.DLL", "nvup", "Software\\Norvane Imaging", 1, 1},  // first of two "nv" entries
        {"tbx_setup.dll", "tbx_", "Software\\Tarbellow Print", 1, 0},
        {"Qz.dll", "qz.d", "Software\\Quillzen Office", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ModuleCopy module(c.file);
        ASSERT_NE(nullptr, module.get());
        EXPECT_EQ(c.localId, call(GetLocalId, module.get()));
        int found = -1;
        EXPECT_EQ(c.brandKey, call(GetBrandKey, module.get(), &found));
        EXPECT_EQ(c.brandFound, found);
        EXPECT_EQ(std::string(c.brandKey) + "\\Kmx\\", call(GetProductKey, module.get()));
        char scope[260];
        // Scope 0 puts the local id below the product key; scope 1 leaves it out, so modules with
        // different ids can meet there.
        EXPECT_EQ(1, GetScopeKey(module.get(), 0, scope));
        EXPECT_EQ(std::string(c.brandKey) + "\\Kmx\\Local\\" + c.localId + "\\", scope);
        EXPECT_EQ(1, GetScopeKey(module.get(), 1, scope));
        EXPECT_EQ(std::string(c.brandKey) + "\\Kmx\\Shared\\", scope);
        // Scope 2 answers one fixed path in every row, whatever the brand, and without a trailing
        // backslash.
        EXPECT_EQ(1, GetScopeKey(module.get(), 2, scope));
        EXPECT_STREQ("Software\\NorvaneTemp\\temp", scope);
        EXPECT_EQ(c.laser, IsLaserFamily(module.get()));
    }
}

TEST(KeyPathTest, FailuresAnswerZero) {
    char buffer[260] = "untouched";
    const HMODULE bogus = reinterpret_cast<HMODULE>(0x10);  // no module: no file name
    EXPECT_EQ(0, GetLocalId(bogus, buffer));
    // GetBrandKey also returns 0 for an unmatched brand, but then it fills the buffer. Here the
    // buffer must keep its old text, which tells the two apart.
    EXPECT_EQ(0, GetBrandKey(bogus, buffer));
    EXPECT_STREQ("untouched", buffer);
    EXPECT_EQ(0, GetProductKey(bogus, buffer));
    EXPECT_EQ(0, GetScopeKey(bogus, 0, buffer));
    EXPECT_EQ(0, IsLaserFamily(bogus));
    EXPECT_EQ(0, GetLocalId(nullptr, nullptr));
}

TEST(KeyPathTest, TwoCopiesOfOneModuleShareTheProductKey) {
    // Both names begin with "nv" and so get the same brand; the ids "nvaa" and "nvbb" keep their
    // Local keys apart.
    ModuleCopy first("nvaa.dll"), second("nvbb.dll");
    EXPECT_EQ(call(GetProductKey, first.get()), call(GetProductKey, second.get()));
    char a[260], b[260];
    GetScopeKey(first.get(), 0, a);
    GetScopeKey(second.get(), 0, b);
    EXPECT_STREQ("Software\\Norvane Imaging\\Kmx\\Local\\nvaa\\", a);
    EXPECT_STREQ("Software\\Norvane Imaging\\Kmx\\Local\\nvbb\\", b);
}

// The process-wide instance needs a process of its own.
TEST(LocalizeTest, FirstUseInAFreshProcess) {
    kmxtest::expectChildPassed(kmxtest::runTestsInChild("LocalizeChild.*"));
}

TEST(LocalizeChild, TheNamesOfTheRecordedModuleMadeOnce) {
    KMX_CHILD_ONLY();
    // Without a module, or with one whose file name cannot be read, nothing is made: the next
    // call tries again.
    const struct {
        HMODULE recorded;
        const char* refusal;
    } refused[] = {
        {nullptr, "Localize::Localize(): no module recorded"},
        {reinterpret_cast<HMODULE>(0x10), "Localize::Localize(): GetModuleFileName failed"},
    };
    // The refusals come before a usable module is recorded: an instance once made would be handed
    // out again, and no refusal would show.
    for (const auto& r : refused) {
        recordOwnModule(r.recorded);
        try {
            Localize::getInstance();
            ADD_FAILURE() << "an instance for " << r.refusal;
        } catch (const Win32Exception& e) {
            // Position 0 means the message starts with the refusal; anything after it is not
            // compared.
            EXPECT_EQ(0u, e.getMessage().find(r.refusal)) << e.getMessage();
        }
    }
    // Stays loaded to the end of the test, because after the release the names are read from this
    // recorded handle again.
    ModuleCopy module("hyaa.dll");
    recordOwnModule(module.get());
    const Localize* first = nullptr;
    const Localize* second = nullptr;
    // Both threads may arrive at the first use together and must get the same address. Each writes
    // its own pointer, and both are joined before the pointers are read.
    std::thread one([&] { first = &Localize::getInstance(); });
    std::thread two([&] { second = &Localize::getInstance(); });
    one.join();
    two.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ("hyaa", first->getLocalId());
    EXPECT_EQ("Software\\Hyrrel Scan\\Kmx\\", first->getProductKey());
    EXPECT_EQ("Software\\Hyrrel Scan\\Kmx\\Local\\hyaa\\", first->getScopeKey(0));
    // Released (Uninitialize), it is made again from the same module.
    Localize::release();
    EXPECT_EQ("hyaa", Localize::getInstance().getLocalId());
}

}  // namespace

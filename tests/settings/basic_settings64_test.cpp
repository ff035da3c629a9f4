/*
 * Runs BasicSettings64 against the real registry and checks how root, id and scope form a key
 * path, how typed reads, writes and defaults behave, which status an operation answers, and how
 * values, keys and a whole store are deleted. The path test only compares strings and needs no
 * fixture. The others build their store on the fixture's scratch key, which is named after the
 * running test and removed in TearDown. Raw writes and keyExists go past the store, so its answers
 * can be held against the registry itself.
 */
#include "settings/basic_settings64.h"

#include <functional>
#include <vector>

#include "registry_fixture.h"

using kmx::BasicSettings64;
using kmx::Data;
using kmx::Local;
using kmx::Shared;

namespace {

TEST(BasicSettings64PathTest, ScopesMapToTheirKeys) {
    BasicSettings64 store("Software\\X", "abcd", HKEY_LOCAL_MACHINE);
    EXPECT_EQ("Software\\X\\Local\\abcd\\", store.keyPath(Local));
    EXPECT_EQ("Software\\X\\Shared\\", store.keyPath(Shared));
    // The number 7 gets the same path as Shared: it is neither refused nor given a key of its own.
    EXPECT_EQ("Software\\X\\Shared\\", store.keyPath(7));
    // With an empty id both scopes fall together on the root, with no Local or Shared level. This
    // root already ends in a backslash and gets no second one, while the root above has one added.
    BasicSettings64 noId("Software\\X\\", "", HKEY_LOCAL_MACHINE);
    EXPECT_EQ("Software\\X\\", noId.keyPath(Local));
    EXPECT_EQ("Software\\X\\", noId.keyPath(Shared));
}

class BasicSettings64Test : public kmxtest::RegistryTest {
protected:
    BasicSettings64 store() { return BasicSettings64(scratch(), "abcd", HKEY_LOCAL_MACHINE); }
    // Must spell the same root and id as store(), or raw writes and key checks would look at a key
    // the store does not use.
    std::string local() { return scratch() + "\\Local\\abcd\\"; }
};

TEST_F(BasicSettings64Test, DefaultsAreWrittenOnlyIntoAnExistingStore) {
    BasicSettings64 s = store();
    unsigned long value = 0;
    // The scratch key does not exist yet, so the default is neither stored nor handed out: value
    // stays 0 instead of becoming 42.
    EXPECT_FALSE(s.getULongOrDefault("Settings\\", "Count", value, 42, Local));
    EXPECT_EQ(0u, value);
    EXPECT_FALSE(keyExists(scratch()));  // nothing written, nothing created

    ASSERT_TRUE(s.setULong("Settings\\", "Other", 1, Local));  // creates the whole chain
    EXPECT_TRUE(keyExists(local() + "Settings"));
    EXPECT_TRUE(s.getULongOrDefault("Settings\\", "Count", value, 42, Local));
    EXPECT_EQ(42u, value);
    // Cleared so that the 42 below can only come from the registry, not from the call before.
    value = 0;
    EXPECT_TRUE(s.getULong("Settings\\", "Count", value, Local));  // the default was stored
    EXPECT_EQ(42u, value);
}

TEST_F(BasicSettings64Test, DefaultsReplaceValuesOfAnotherType) {
    BasicSettings64 s = store();
    // The literal 5 picks the DWORD overload, so Name is a REG_DWORD when it is asked for as a
    // string. The write also creates the store's key, without which no default would be stored.
    writeRaw(local() + "Runtime", "Name", 5);
    std::string out;
    EXPECT_TRUE(s.getStringOrDefault("Runtime\\", "Name", out, "fallback", Local));
    EXPECT_EQ("fallback", out);
    out.clear();
    EXPECT_TRUE(s.getString("Runtime\\", "Name", out, Local));
    EXPECT_EQ("fallback", out);

    const unsigned char bytes[] = {7, 8, 9};
    Data defaultBytes(bytes, 3);
    defaultBytes.skip(1, false);  // only the unread bytes are the default
    Data read;
    EXPECT_TRUE(s.getBinaryOrDefault("Runtime\\", "Blob", read, defaultBytes, Local));
    // Of {7, 8, 9} the 7 was skipped, which leaves two bytes, 8 and 9.
    ASSERT_EQ(2u, read.available());
    EXPECT_EQ(8, read.data()[0]);
    // Starts with the single byte 7: a read that appended would end with three bytes, not two.
    Data again(bytes, 1);
    EXPECT_TRUE(s.getBinary("Runtime\\", "Blob", again, Local));  // replaces what `again` held
    ASSERT_EQ(2u, again.available());
    EXPECT_EQ(9, again.data()[1]);
}

// A typed operation answers its status as a value the caller holds: a missing key or value is
// ERROR_FILE_NOT_FOUND, a malformed value the reason it cannot be read.
TEST_F(BasicSettings64Test, EveryAnswerCarriesItsStatus) {
    BasicSettings64 s = store();
    const unsigned char twoBytes[] = {1, 2};
    // The registry keeps the size it is given, so this REG_DWORD has two bytes instead of four. It
    // also creates Runtime, so "missing value" below finds the key but no Name.
    writeRaw(local() + "Runtime", "Count", REG_DWORD, twoBytes, sizeof twoBytes);
    std::string text;
    unsigned long number = 7;
    std::vector<std::string> names;
    // The rows run in order on one store and share text, number and names. "names" has to precede
    // "write", or the list would hold Name beside Count, and "read of the write" relies on the row
    // before it.
    const struct {
        const char* what;
        std::function<kmx::StoreStatus()> operation;
        LONG status;
    } cases[] = {
        {"missing key", [&] { return s.getString("Nowhere\\", "Name", text, Local); },
         ERROR_FILE_NOT_FOUND},
        {"missing value", [&] { return s.getString("Runtime\\", "Name", text, Local); },
         ERROR_FILE_NOT_FOUND},
        {"REG_DWORD of 2 bytes", [&] { return s.getULong("Runtime\\", "Count", number, Local); },
         ERROR_INVALID_DATA},
        {"names of a missing key", [&] { return s.getValueNames("Nowhere\\", names, Local); },
         ERROR_FILE_NOT_FOUND},
        {"names without a subkey", [&] { return s.getValueNames("", names, Local); },
         ERROR_INVALID_PARAMETER},
        {"names", [&] { return s.getValueNames("Runtime\\", names, Local); }, ERROR_SUCCESS},
        {"write", [&] { return s.setString("Runtime\\", "Name", "x", Local); }, ERROR_SUCCESS},
        {"read of the write", [&] { return s.getString("Runtime\\", "Name", text, Local); },
         ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kmx::StoreStatus answered = c.operation();
        EXPECT_EQ(c.status, answered.code());
        EXPECT_EQ(c.status == ERROR_SUCCESS, static_cast<bool>(answered));
    }
    EXPECT_EQ("x", text);
    // The malformed read left the initial 7 alone.
    EXPECT_EQ(7u, number);
    EXPECT_EQ(std::vector<std::string>{"Count"}, names);
}

TEST_F(BasicSettings64Test, Deletions) {
    BasicSettings64 s = store();
    // The code 2 is ERROR_FILE_NOT_FOUND, returned for a missing key and a missing value alike; 0
    // is success.
    EXPECT_EQ(2, s.deleteValue("Runtime\\", "Name", Local));  // missing key
    ASSERT_TRUE(s.setString("Runtime\\", "Name", "x", Shared));
    EXPECT_EQ(2, s.deleteValue("Runtime\\", "Missing", Shared));
    EXPECT_EQ(0, s.deleteValue("Runtime\\", "Name", Shared));
    EXPECT_TRUE(s.deleteKey("Runtime\\", Shared));
    EXPECT_FALSE(keyExists(scratch() + "\\Shared\\Runtime"));
    // For a missing key deleteKey raises a Win32Exception with that code, where deleteValue
    // returns it.
    EXPECT_EQ(2, kmxtest::raisedCode([&] { s.deleteKey("Runtime\\", Shared); }));
}

TEST_F(BasicSettings64Test, DeleteStoreKeepsTheStoreWhileAnotherProgramUsesIt) {
    BasicSettings64 mine = store();
    // Same root, different id: the two stores have separate Local keys but one Shared key.
    BasicSettings64 other(scratch(), "wxyz", HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(mine.setULong("Settings\\", "a", 1, Local));
    ASSERT_TRUE(other.setULong("Settings\\", "a", 1, Local));
    ASSERT_TRUE(mine.setULong("Settings\\", "a", 1, Shared));
    // False says the store as a whole remains: only the Local key of "abcd" goes, and Shared stays
    // for the other id.
    EXPECT_FALSE(mine.deleteStore());
    EXPECT_FALSE(keyExists(local()));
    EXPECT_TRUE(keyExists(scratch() + "\\Shared\\Settings"));
    EXPECT_TRUE(other.deleteStore());  // the last program takes the whole store with it
    EXPECT_FALSE(keyExists(scratch()));
}

}  // namespace

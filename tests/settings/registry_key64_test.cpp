/*
 * Checks RegistryKey64 against the real registry, mostly below the fixture's scratch() key. A test
 * seeds keys and values with writeRaw or through a write handle, reads them back through a second
 * handle, and compares results, error codes and exact message texts. Write handles often sit in
 * their own block, so they are closed before the key is reopened or deleted. Failures arrive as
 * exceptions, which raisedCode turns into a code and a message. The last test is skipped in a
 * normal run and does its work in the child process that the test before it starts.
 */
#include <optional>
#include <vector>

#include "foundation/exception.h"
#include "registry_fixture.h"
#include "support/child_process.h"

using kmx::kKeyWriteAccess;
using kmx::RegistryKey64;
using kmx::RootKey;
using kmxtest::raisedCode;

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name that the filter
// "RegistryKey64Child.*" does not match, so the child never runs them.
class RegistryKey64Test : public kmxtest::RegistryTest {};

TEST_F(RegistryKey64Test, OpenRaisesForAMissingKeyAndCreateMakesTheChain) {
    const std::string path = scratch() + "\\a\\b\\c\\";  // a trailing backslash is allowed
    std::string message;
    // Must run before openOrCreate, while the chain is still absent; 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(2,
              raisedCode([&] { RegistryKey64::openExisting(path, HKEY_LOCAL_MACHINE, KEY_READ); },
                         &message));
    EXPECT_EQ("RegistryKey64::regOpenKeyEx()", message);
    {
        RegistryKey64 created =
            RegistryKey64::openOrCreate(path, HKEY_LOCAL_MACHINE, kKeyWriteAccess);
    }
    // This 32-bit process on 64-bit Windows writes the native view, not Wow6432Node.
    EXPECT_TRUE(keyExists(scratch() + "\\a\\b\\c", KEY_WOW64_64KEY));
    EXPECT_FALSE(keyExists(scratch() + "\\a\\b\\c", KEY_WOW64_32KEY));
    RegistryKey64 opened = RegistryKey64::openExisting(path, HKEY_LOCAL_MACHINE, KEY_READ);
    // getAccess reports the requested rights plus the view flag, so comparing with KEY_READ alone
    // would fail.
    EXPECT_EQ(static_cast<REGSAM>(KEY_READ | KEY_WOW64_64KEY), opened.getAccess());
}

// A missing key is an answer of tryOpen, not a failure: the status comes back and nothing is
// opened; a key that is there comes back open in the 64-bit view, with the access asked for.
TEST_F(RegistryKey64Test, TryOpenAnswersTheStatus) {
    writeRaw(scratch() + "\\present", "number", 7);
    const struct {
        std::string path;
        LONG status;
    } cases[] = {
        {scratch() + "\\present", ERROR_SUCCESS},
        {scratch() + "\\present\\", ERROR_SUCCESS},
        {scratch() + "\\absent", ERROR_FILE_NOT_FOUND},
        {scratch() + "\\absent\\below", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh optional for each row, so has_value() speaks for this call and not for a key
        // left from the row before.
        std::optional<RegistryKey64> key;
        EXPECT_EQ(c.status, RegistryKey64::tryOpen(c.path, HKEY_LOCAL_MACHINE, KEY_READ, key));
        ASSERT_EQ(c.status == ERROR_SUCCESS, key.has_value());
        if (!key) continue;
        EXPECT_EQ(static_cast<REGSAM>(KEY_READ | KEY_WOW64_64KEY), key->getAccess());
        // Reading the stored 7 shows that the returned handle works, not merely that the optional
        // is filled.
        unsigned long value = 0;
        EXPECT_TRUE(key->getValue("number", value));
        EXPECT_EQ(7u, value);
    }
}

TEST_F(RegistryKey64Test, UnsignedReads) {
    writeRaw(scratch(), "number", 7);
    writeRaw(scratch(), "short", "abc");      // 4 bytes with its NUL: fits the 4-byte buffer
    writeRaw(scratch(), "long", "abcdefgh");  // does not fit: ERROR_MORE_DATA
    RegistryKey64 key = RegistryKey64::openExisting(scratch(), HKEY_LOCAL_MACHINE, KEY_READ);
    // 99 is stored nowhere: getting 7 proves the read wrote the variable, and 99 surviving the
    // missing name proves that a false answer leaves it alone.
    unsigned long value = 99;
    EXPECT_TRUE(key.getValue("number", value));
    EXPECT_EQ(7u, value);
    value = 99;
    EXPECT_FALSE(key.getValue("missing", value));
    EXPECT_EQ(99u, value);
    // "abc" fills the buffer exactly, so only its type gives it away; "abcdefgh" needs 9 bytes and
    // fails on size first. Both must end in the same message, with only the code differing.
    const struct {
        const char* name;
        int code;
    } wrong[] = {{"short", ERROR_INVALID_DATA}, {"long", ERROR_MORE_DATA}};
    for (const auto& w : wrong) {
        std::string message;
        EXPECT_EQ(w.code, raisedCode([&] { key.getValue(w.name, value); }, &message)) << w.name;
        // No space stands between the closing parenthesis and the name, as in "(ulong)short :
        // incorrect value type".
        EXPECT_EQ(
            std::string("RegistryKey64::getValue(ulong)") + w.name + " : incorrect value type",
            message);
    }
}

TEST_F(RegistryKey64Test, StringReads) {
    writeRaw(scratch(), "plain", "hello");
    // 11 bytes are the ten characters and the NUL. The expected text still holds %WINDIR%, so the
    // read must not expand variables.
    writeRaw(scratch(), "expand", REG_EXPAND_SZ, "%WINDIR%\\x", 11);
    // Three bytes and no NUL: the reader has to end the string by the stored size.
    writeRaw(scratch(), "unterminated", REG_SZ, "abc", 3);
    writeRaw(scratch(), "empty", REG_SZ, "", 0);
    // Six bytes are a, b, NUL, c, d, NUL; the result stops at the first NUL and is "ab".
    writeRaw(scratch(), "inner", REG_SZ, "ab\0cd", 6);
    writeRaw(scratch(), "number", 5);
    RegistryKey64 key = RegistryKey64::openExisting(scratch(), HKEY_LOCAL_MACHINE, KEY_READ);
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"plain", "hello"},
                 {"expand", "%WINDIR%\\x"},
                 {"unterminated", "abc"},
                 {"empty", ""},
                 {"inner", "ab"}};
    for (const auto& c : cases) {
        // The preset text makes the "empty" row meaningful: a stored value of zero bytes must
        // replace it with "" and still answer true.
        std::string value = "untouched";
        EXPECT_TRUE(key.getValue(c.name, value)) << c.name;
        EXPECT_EQ(c.value, value) << c.name;
    }
    std::string value = "untouched";
    EXPECT_FALSE(key.getValue("missing", value));
    EXPECT_EQ("untouched", value);
    std::string message;
    EXPECT_EQ(ERROR_INVALID_DATA, raisedCode([&] { key.getValue("number", value); }, &message));
    EXPECT_EQ("RegistryKey64::getValue(string) number : incorrect value type", message);
}

TEST_F(RegistryKey64Test, ByteReadsAndWrites) {
    {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(scratch(), HKEY_LOCAL_MACHINE, kKeyWriteAccess);
        // The zero in the middle shows that the length comes from the stored size, not from a
        // terminator.
        key.setValue("bytes", std::vector<std::uint8_t>{1, 2, 0, 3});
        key.setValue("none", std::vector<std::uint8_t>{});
        key.setValue("text", std::string("x"));
    }
    RegistryKey64 key = RegistryKey64::openExisting(scratch(), HKEY_LOCAL_MACHINE, KEY_READ);
    std::vector<std::uint8_t> out = {9};
    EXPECT_TRUE(key.getValue("bytes", out));
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 0, 3}), out);
    // out still holds the four bytes of the previous read, so an empty result proves that the old
    // content is replaced. A value without data answers true, unlike a missing one.
    EXPECT_TRUE(key.getValue("none", out));
    EXPECT_TRUE(out.empty());
    out = {9};
    EXPECT_FALSE(key.getValue("missing", out));  // any value it cannot query: false
    EXPECT_EQ(std::vector<std::uint8_t>{9}, out);
    std::string message;
    EXPECT_EQ(ERROR_INVALID_DATA, raisedCode([&] { key.getValue("text", out); }, &message));
    EXPECT_EQ("RegistryKey64::getValue(binary)text : incorrect value type", message);
}

TEST_F(RegistryKey64Test, WritesOverwriteAndDeletesRaiseForMissingValues) {
    // This handle also serves the getValue below, so kKeyWriteAccess has to include the right to
    // query values.
    RegistryKey64 key = RegistryKey64::openOrCreate(scratch(), HKEY_LOCAL_MACHINE, kKeyWriteAccess);
    key.setValue("v", 1ul);
    // Overwriting must change the stored type as well; with the old number type left in place, the
    // string read would raise.
    key.setValue("v", std::string("now text"));
    std::string text;
    EXPECT_TRUE(key.getValue("v", text));
    EXPECT_EQ("now text", text);
    key.deleteValue("v");
    std::string message;
    EXPECT_EQ(2, raisedCode([&] { key.deleteValue("v"); }, &message));
    EXPECT_EQ("RegistryKey64::deleteValue()", message);
    // A key opened for reading cannot be written: the status travels in the exception.
    RegistryKey64 readOnly = RegistryKey64::openExisting(scratch(), HKEY_LOCAL_MACHINE, KEY_READ);
    // 5 is ERROR_ACCESS_DENIED: the handle was opened with KEY_READ, although the key itself can
    // be written.
    EXPECT_EQ(5, raisedCode([&] { readOnly.setValue("w", 2ul); }, &message));
    EXPECT_EQ("RegistryKey64::setValue(ulong): Unable to set w", message);
}

TEST_F(RegistryKey64Test, EnumerationsAppendInOrderWithALimitForChildren) {
    {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(scratch(), HKEY_LOCAL_MACHINE, kKeyWriteAccess);
        for (int i = 0; i < 150; ++i) {
            char name[8];
            // Zero padding makes name order equal number order; unpadded, "k10" would sort before
            // "k2" and the checks on fixed positions would fail. "k149" and its NUL take 5 of the
            // 8 bytes.
            std::snprintf(name, sizeof name, "k%03d", i);
            RegistryKey64 child = RegistryKey64::openOrCreate(scratch() + "\\" + name,
                                                              HKEY_LOCAL_MACHINE, kKeyWriteAccess);
        }
        key.setValue("b", 1ul);
        key.setValue("a", 2ul);
    }
    RegistryKey64 key = RegistryKey64::openExisting(scratch(), HKEY_LOCAL_MACHINE, KEY_READ);
    std::vector<std::string> children = {"kept"};
    // The limit counts the names added, not the size of the vector: "kept" plus 100 of the 150
    // children gives 101, so the last index, 100, holds "k099".
    key.getChildrenNames(children, 100);
    ASSERT_EQ(101u, children.size());
    EXPECT_EQ("kept", children[0]);
    EXPECT_EQ("k000", children[1]);
    EXPECT_EQ("k099", children[100]);
    std::vector<std::string> values;
    key.getValueNames(values);
    EXPECT_EQ(2u, values.size());
}

TEST_F(RegistryKey64Test, RecurseDeleteKey) {
    {
        RegistryKey64 deep = RegistryKey64::openOrCreate(scratch() + "\\tree\\x\\y",
                                                         HKEY_LOCAL_MACHINE, kKeyWriteAccess);
    }
    {
        RegistryKey64 keep = RegistryKey64::openOrCreate(scratch() + "\\tree\\Software\\inner",
                                                         HKEY_LOCAL_MACHINE, kKeyWriteAccess);
        // Sorts after "Software", so its removal shows that the walk went on past the child that
        // stayed.
        RegistryKey64 also = RegistryKey64::openOrCreate(scratch() + "\\tree\\z",
                                                         HKEY_LOCAL_MACHINE, kKeyWriteAccess);
    }
    RegistryKey64 parent =
        RegistryKey64::openExisting(scratch(), HKEY_LOCAL_MACHINE, kKeyWriteAccess);
    // A child named SOFTWARE is emptied but survives, so "tree" cannot go; the walk still ends
    // and deletes the children after it.
    EXPECT_EQ(5, raisedCode([&] { RegistryKey64::recurseDeleteKey("tree", parent.get()); }))
        << "a key with a surviving child cannot be deleted";
    EXPECT_TRUE(keyExists(scratch() + "\\tree\\Software"));
    EXPECT_FALSE(keyExists(scratch() + "\\tree\\Software\\inner"));
    EXPECT_FALSE(keyExists(scratch() + "\\tree\\x"));
    EXPECT_FALSE(keyExists(scratch() + "\\tree\\z"));
    // SOFTWARE itself is emptied, never deleted.
    EXPECT_EQ(0, RegistryKey64::recurseDeleteKey("tree\\Software", parent.get()));
    // The call that raised 5 before now returns 0, so it depends on the preceding call for
    // tree\Software: until that has run, a child holds "tree" back.
    EXPECT_EQ(0, RegistryKey64::recurseDeleteKey("tree", parent.get()));
    EXPECT_FALSE(keyExists(scratch() + "\\tree"));
    // A key that is already gone comes back as a returned status, whereas the failed delete above
    // raised.
    EXPECT_EQ(2, RegistryKey64::recurseDeleteKey("tree", parent.get()));
    // The overload taking a RootKey gets the full path and answers true even though the key no
    // longer exists.
    EXPECT_TRUE(RegistryKey64::recurseDeleteKey(scratch() + "\\tree", RootKey{HKEY_LOCAL_MACHINE}));
}

// A child whose name has no ANSI form is enumerated as '?' text that opens nothing: the walk
// must step past it and end, deleting what it can and reporting the parent it could not delete.
TEST_F(RegistryKey64Test, RecurseDeleteKeyEndsOnANameWithoutAnAnsiForm) {
    {
        RegistryKey64 plain = RegistryKey64::openOrCreate(scratch() + "\\tree\\plain",
                                                          HKEY_LOCAL_MACHINE, kKeyWriteAccess);
    }
    const std::string tree = scratch() + "\\tree\\";
    // Widening char by char is right only for ASCII, so the scratch path must be ASCII.
    const std::wstring wide = std::wstring(tree.begin(), tree.end()) + L"\x4E00\x4E8C";
    HKEY unnamed = nullptr;
    // The wide call is needed because the ANSI one could not carry this name, and the 64-bit flag
    // puts the key in the view that RegistryKey64 walks.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, wide.c_str(), 0, nullptr, 0,
                                               KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                                               &unnamed, nullptr));
    ::RegCloseKey(unnamed);
    RegistryKey64 parent =
        RegistryKey64::openExisting(scratch(), HKEY_LOCAL_MACHINE, kKeyWriteAccess);
    // -1 stands for no exception. The exact code is left open; what counts is that the walk
    // returns and does not claim success.
    EXPECT_NE(-1, raisedCode([&] { RegistryKey64::recurseDeleteKey("tree", parent.get()); }))
        << "a parent whose child survived was reported deleted";
    EXPECT_FALSE(keyExists(scratch() + "\\tree\\plain"));
}

TEST_F(RegistryKey64Test, NineXCreatesOneLevelAtATime) {
    // expectChildPassed also rejects skipped tests and an empty run, so a filter that matches
    // nothing cannot pass unnoticed.
    kmxtest::expectChildPassed(kmxtest::runTestsInChild("RegistryKey64Child.*", "win98"));
}

TEST(RegistryKey64Child, CreatesEveryLevel) {
    // Has to come first: it leaves the test in a normal run before the registry is touched.
    KMX_CHILD_ONLY();
    const std::string path = "Software\\KmxTests\\Settings\\NineX\\one\\two\\three";
    {
        RegistryKey64 created =
            RegistryKey64::openOrCreate(path, HKEY_LOCAL_MACHINE, kKeyWriteAccess);
    }
    // The open is itself the check, since it raises if any of the levels one, two or three was not
    // made.
    RegistryKey64 opened = RegistryKey64::openExisting(path, HKEY_LOCAL_MACHINE, KEY_READ);
    // Without the fixture there is no scratch key, so the test removes its own tree, from NineX
    // downwards.
    RegistryKey64::recurseDeleteKey("Software\\KmxTests\\Settings\\NineX",
                                    RootKey{HKEY_LOCAL_MACHINE});
}

}  // namespace

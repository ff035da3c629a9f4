// The product a loaded library serves is the one its own file name names: two copies loaded
// under two names in one process are two products, each storing under its own registry root.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "settings/registry_key64.h"
#include "support/registry.h"
#include "support/renamed_library.h"

namespace {

const char kProgramValue[] = "ProgramFirewallExceptionsEnabled";
const char kPeerValue[] = "PeerToPeerFirewallExceptionsEnabled";

struct Copy {
    const char* file;
    std::string localScope;  // below HKEY_LOCAL_MACHINE; local ids no other test program uses
    const char* value;       // the preference this copy stores
    const char* params;
};
const Copy kCopies[] = {
    {"mdidinst.dll", "Software\\Mordrake Systems\\Kmx\\Local\\mdid", kProgramValue,
     "<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION>"},
    {"gwidinst.dll", "Software\\Grumwold Graphics\\Kmx\\Local\\gwid", kPeerValue,
     "<KMXP2PEXCEPTION>1</KMXP2PEXCEPTION>"},
};

void forgetLocalScopes() {
    for (const Copy& copy : kCopies)
        kmx::RegistryKey64::recurseDeleteKey(copy.localScope, kmx::RootKey{HKEY_LOCAL_MACHINE});
}

TEST(ProductIdentity, TwoCopiesInOneProcessStoreEachUnderItsOwnName) {
    forgetLocalScopes();
    {
        const kmxtest::RenamedLibrary first(kCopies[0].file, nullptr);
        const kmxtest::RenamedLibrary second(kCopies[1].file, nullptr);
        // Interleaved: whichever copy stores first, neither takes the other's names.
        EXPECT_EQ(0, second->params("EnableFirewallExceptionsKmx")(kCopies[1].params));
        EXPECT_EQ(0, first->params("EnableFirewallExceptionsKmx")(kCopies[0].params));
    }
    for (const Copy& copy : kCopies) {
        SCOPED_TRACE(copy.file);
        const std::string settings = copy.localScope + "\\Settings";
        const kmxtest::RawValue stored = kmxtest::readRaw(settings, copy.value);
        EXPECT_TRUE(stored.exists);
        EXPECT_EQ(std::string("\x01\0\0\0", 4), stored.bytes);
        const char* other = copy.value == kProgramValue ? kPeerValue : kProgramValue;
        EXPECT_FALSE(kmxtest::readRaw(settings, other).exists);
    }
    forgetLocalScopes();
}

}  // namespace

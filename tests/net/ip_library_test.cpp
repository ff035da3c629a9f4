// IpLibrary under the Windows versions whose binding sets differ, through Wine's real
// GetVersionExA: each case runs in a child process started as that version, so that the child's
// first instance() is the one that binds.
#include "net/ip_library.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/exception.h"
#include "foundation/os_version.h"
#include "foundation/proc_address.h"
#include "foundation/unique.h"
#include "net/ip_configuration.h"
#include "support/child_process.h"

using kmx::IpLibrary;

namespace {

bool icmpLoaded() {
    return ::GetModuleHandleA("icmp.dll") != nullptr;
}

// Runs in the child: what this version binds, and where ICMP comes from.
TEST(IpLibraryChild, BindingSetFollowsTheVersion) {
    KMX_CHILD_ONLY();
    const kmx::OsVersion& os = kmx::OsVersion::instance();
    std::cout << "os kind " << os.osKind() << std::endl;
    EXPECT_FALSE(icmpLoaded());
    IpLibrary& ip = IpLibrary::instance();
    const bool xp = os.isXpOrLater();
    EXPECT_EQ(xp, ip.getaddrinfo != nullptr);
    EXPECT_EQ(xp, ip.getnameinfo != nullptr);
    EXPECT_EQ(xp, ip.freeaddrinfo != nullptr);
    EXPECT_EQ(xp, ip.GetAdaptersAddresses != nullptr);
    EXPECT_EQ(xp, ip.ipHelperLibrary() != nullptr);
    EXPECT_EQ(!xp, ip.icmpLibrary() != nullptr);
    EXPECT_EQ(!xp, icmpLoaded());
    const kmx::BasicDllBase* echo = xp ? ip.ipHelperLibrary() : ip.icmpLibrary();
    ASSERT_NE(nullptr, echo);
    EXPECT_EQ(kmx::procAs<decltype(ip.IcmpCreateFile)>(
                  ::GetProcAddress(echo->getModule(), "IcmpCreateFile")),
              ip.IcmpCreateFile);
    // Every slot of a table holds the function of its own name.
    const HMODULE sockets = ip.socketLibrary()->getModule();
    const HMODULE helper = xp ? ip.ipHelperLibrary()->getModule() : nullptr;
#define KMXT_BOUND_FROM(library, name)    \
    EXPECT_NE(nullptr, ip.name) << #name; \
    EXPECT_EQ(kmx::procAs<decltype(ip.name)>(::GetProcAddress(library, #name)), ip.name) << #name;
#define KMXT_FROM_SOCKETS(name) KMXT_BOUND_FROM(sockets, name)
#define KMXT_FROM_ECHO(name) KMXT_BOUND_FROM(echo->getModule(), name)
    KMX_SOCKET_FUNCTIONS(KMXT_FROM_SOCKETS)
    KMX_ICMP_FUNCTIONS(KMXT_FROM_ECHO)
    if (xp) {
#define KMXT_FROM_HELPER(name) KMXT_BOUND_FROM(helper, name)
        KMX_NAME_RESOLUTION_FUNCTIONS(KMXT_FROM_SOCKETS)
        KMX_IP_HELPER_FUNCTIONS(KMXT_FROM_HELPER)
    }
    // Each library is the system folder's, bound by its full path.
    char system[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetSystemDirectoryA(system, MAX_PATH));
    const kmx::BasicDllBase* socketBinding = ip.socketLibrary();
    for (const kmx::BasicDllBase* library : {socketBinding, echo}) {
        char path[MAX_PATH] = {};
        ASSERT_NE(0u, ::GetModuleFileNameA(library->getModule(), path, MAX_PATH));
        EXPECT_EQ(0, ::lstrcmpiA((std::string(system) + "\\" + library->getLibraryName()).c_str(),
                                 path))
            << path;
    }
    for (const void* bound : {(const void*)ip.WSAStartup, (const void*)ip.socket,
                              (const void*)ip.ioctlsocket, (const void*)ip.WSAAddressToStringA,
                              (const void*)ip.IcmpSendEcho, (const void*)ip.IcmpCloseHandle})
        EXPECT_NE(nullptr, bound);
    // The configuration follows the same line.
    auto configuration = kmx::createIPConfiguration();
    EXPECT_EQ(xp, dynamic_cast<kmx::IPConfigurationV4V6*>(configuration.get()) != nullptr);
    EXPECT_EQ(!xp, dynamic_cast<kmx::IPConfigurationV4*>(configuration.get()) != nullptr);
    if (!xp) {
        EXPECT_EQ(configuration->getAddressCount(), configuration->getAdapterCount());
        unsigned long scope = 99;
        EXPECT_TRUE(configuration->getLinkLocalScopeId("fe80::1", scope));
        EXPECT_EQ(0u, scope);
    }
}

TEST(IpLibraryChild, NT4TakesTheFirstAddressForEveryRoute) {
    KMX_CHILD_ONLY();
    ASSERT_EQ(kmx::OsWinNT4, kmx::OsVersion::instance().osKind());
    auto configuration = kmx::createIPConfiguration();
    for (std::uint32_t destination : {0x0A010203u, 0xCB007109u, 0x7F000001u}) {
        kmx::AddressIndex index = 7;
        EXPECT_TRUE(configuration->getRouteIndex(destination, index));
        EXPECT_EQ(0, index);
    }
}

TEST(IpLibraryChild, ConcurrentFirstCallsMakeOneInstance) {
    KMX_CHILD_ONLY();
    std::vector<IpLibrary*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &IpLibrary::instance(); });
    for (auto& t : threads) t.join();
    for (IpLibrary* p : seen) EXPECT_EQ(seen[0], p);
    // The socket library was started exactly once: one cleanup undoes it, a second finds it
    // stopped. (This child ends here; nothing uses sockets after it.)
    EXPECT_EQ(0, seen[0]->WSACleanup());
    EXPECT_EQ(SOCKET_ERROR, seen[0]->WSACleanup());
    EXPECT_EQ(WSANOTINITIALISED, seen[0]->WSAGetLastError());
}

// With Icmp.dll switched off for the child, creation fails at its binding every time, and the
// export that needs it answers that failure's code
// (RemoteSubnetsTest.IpLibraryFailureStoresNothing).
TEST(IpLibraryChild, FailedCreationLeavesNoInstance) {
    KMX_CHILD_ONLY();
    for (int attempt = 0; attempt < 2; ++attempt) {
        int code = -1;
        std::string message;
        try {
            IpLibrary::instance();
        } catch (const kmx::Win32Exception& e) {
            code = e.getErrorCode();
            message = e.getMessage();
        }
        EXPECT_EQ(ERROR_MOD_NOT_FOUND, code) << attempt;
        EXPECT_EQ("BasicDll<Handler>::init() Unable to load DLL=Icmp.dll", message);
        // The socket library bound before the failure was given back.
        EXPECT_EQ(nullptr, ::GetModuleHandleA("icmp.dll"));
    }
}

TEST(IpLibraryTest, BindingSetsPerVersion) {
    const struct {
        const char* version;
        const char* kind;
    } versions[] = {{"win2k", "os kind 5"}, {"winxp", "os kind 6"}, {"vista", "os kind 8"}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        const auto result =
            kmxtest::runTestsInChild("IpLibraryChild.BindingSetFollowsTheVersion", v.version);
        kmxtest::expectChildPassed(result);
        EXPECT_NE(std::string::npos, result.output.find(v.kind)) << result.output;
    }
    kmxtest::expectChildPassed(
        kmxtest::runTestsInChild("IpLibraryChild.NT4TakesTheFirstAddressForEveryRoute", "nt40"));
}

TEST(IpLibraryTest, ConcurrentFirstCalls) {
    kmxtest::expectChildPassed(
        kmxtest::runTestsInChild("IpLibraryChild.ConcurrentFirstCallsMakeOneInstance"));
}

TEST(IpLibraryTest, FailedCreationIsRepeated) {
    // Wine's per-program library override: an empty value switches the library off.
    const std::string key = kmxtest::appDefaultsKey("net_tests-as-win2k.exe") + "\\DllOverrides";
    {
        kmx::UniqueKey overrides;
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                    nullptr, overrides.receive(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExA(overrides.get(), "icmp", 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(""), 1));
    }
    const auto result = kmxtest::runTestsInChild(
        "IpLibraryChild.FailedCreationLeavesNoInstance:RemoteSubnetsTest."
        "IpLibraryFailureStoresNothing",
        "win2k");
    ::RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    kmxtest::expectChildPassed(result);
}

// Which interface types the adapter walk lists. Wine reports no tunnel type for any device this
// test bed can make (a Linux tun device is "other", 1; the kernel here has no sit, gre or ipip),
// so the rule is held by the types themselves.
TEST(AdapterWalkTest, LoopbackAndTunnelsAreLeftOut) {
    const struct {
        DWORD ifType;
        bool walked;
    } cases[] = {
        {IF_TYPE_SOFTWARE_LOOPBACK, false}, {IF_TYPE_TUNNEL, false},
        {IF_TYPE_ETHERNET_CSMACD, true},    {IF_TYPE_IEEE80211, true},
        {IF_TYPE_OTHER, true},              {IF_TYPE_PPP, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.walked, kmx::isWalkedAdapter(c.ifType)) << c.ifType;
}

}  // namespace

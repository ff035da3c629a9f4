// What the shipped DLLs leave behind in a process that uses them for long: after thousands of
// load/free cycles of each DLL and thousands of device calls (each loading and freeing the client
// library two or three times), the process has as many free TLS slots, handles and modules and as
// much address space in use as before, within a small bound.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "footprint.h"
#include "settings/registry_key64.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/simulator.h"

namespace {

using kmxtest::expectFlatOver;

const char kScenario[] = R"({"devices": [
    {"kind": "printer", "port": "P1", "ina": {"supported": true}}]})";

// The simulated devices without their journal: a journal line per call would only slow the run.
// The system libraries the DLLs import stay loaded, as in any installer's process: loading and
// freeing them along with each DLL costs Wine itself some 0.3 KB of address space each time, and
// a handle for each load of the COM libraries.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override { ::SetEnvironmentVariableA("KMX_SIM_JOURNAL", nullptr); }
    kmxtest::SimulatedDevices sim{kScenario};
    kmx::UniqueModule advapi32{::LoadLibraryA("advapi32.dll")};
    kmx::UniqueModule ole32{::LoadLibraryA("ole32.dll")};
    kmx::UniqueModule oleaut32{::LoadLibraryA("oleaut32.dll")};
    kmx::UniqueModule winspool{::LoadLibraryA("winspool.drv")};
};

TEST_F(ResourceTest, LibraryLoadFreeCycles) {
    expectFlatOver(5, 2000, [](int i) {
        kmxtest::LoadedLibrary library;  // loaded, initialised, uninitialised and freed
        ASSERT_TRUE(library.module()) << i;
    });
}

TEST_F(ResourceTest, ClientLibraryLoadFreeCycles) {
    const std::string path = kmxtest::clientLibraryPath();
    expectFlatOver(5, 2000, [&](int i) {
        kmx::UniqueModule client(::LoadLibraryA(path.c_str()));
        ASSERT_TRUE(client) << i << ": " << ::GetLastError();
        using NoArgs = int(__cdecl*)();
        ASSERT_EQ(0, kmx::findProc<NoArgs>(client.get(), "KmxInitialize")()) << i;
        int id = 0;
        EXPECT_EQ(0, kmx::findProc<int(__cdecl*)(int*, const char*)>(client.get(),
                                                                      "KmxGetClientId")(&id, ""));
        kmx::findProc<NoArgs>(client.get(), "KmxUninitialize")();
    });
}

// An installer that loads the library for each task: load, Initialize, one export that makes the
// process-wide objects (the product settings' names; the socket and IP-helper libraries, bound
// and started, for the mask of an address-only entry), Uninitialize, free. Nothing may pile up
// per load: no heap, no reference on those libraries (ws2_32.dll unmaps once this test lets its
// own go), no socket library start-up left without its clean-up. The library's own family, "tb",
// and no client library beside it: only the library's work is counted.
TEST_F(ResourceTest, LoadFreeCyclesCallingExports) {
    const std::string family = "Software\\Tarbellow Print";
    const kmxtest::ScopedCopy copy(kmxtest::libraryPath(), kmxtest::binDir() + "tbcyinst.dll");
    const struct {
        const char* name;
        int (*call)(const kmxtest::LoadedLibrary&);
        int expected;
    } rows[] = {
        {"GetScannerHostInfoKmx",
         [](const kmxtest::LoadedLibrary& library) {
             char out[256];
             std::uint32_t length = 0;
             return library.get<kmxtest::OutFn>("GetScannerHostInfoKmx")(out, sizeof out, &length);
         },
         ERROR_SUCCESS},
        {"RegisterRemoteSubnetsKmx",
         [](const kmxtest::LoadedLibrary& library) {
             return library.params("RegisterRemoteSubnetsKmx")(
                 "<RemoteSubnets>10.1.2.3;</RemoteSubnets>");
         },
         ERROR_MOD_NOT_FOUND},  // stored; no client library to run the discovery
    };
    // This test's own references: the libraries stay mapped while it counts the start-ups.
    kmx::UniqueModule sockets(::LoadLibraryA("ws2_32.dll"));
    kmx::UniqueModule ipHelper(::LoadLibraryA("iphlpapi.dll"));
    ASSERT_TRUE(sockets && ipHelper);
    const auto cleanup = kmx::findProc<int(WINAPI*)()>(sockets.get(), "WSACleanup");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        kmx::RegistryKey64::recurseDeleteKey(family, kmx::RootKey{HKEY_LOCAL_MACHINE});
        expectFlatOver(5, 1000, [&](int i) {
            kmxtest::LoadedLibrary library(copy.path());
            ASSERT_EQ(row.expected, row.call(library)) << i;
        });
        int leftStarted = 0;
        while (cleanup() == 0 && leftStarted < 10000) ++leftStarted;
        EXPECT_EQ(0, leftStarted) << "socket library start-ups without their clean-up";
    }
    kmx::RegistryKey64::recurseDeleteKey(family, kmx::RootKey{HKEY_LOCAL_MACHINE});
    sockets.reset();
    ipHelper.reset();
    EXPECT_EQ(nullptr, ::GetModuleHandleA("ws2_32.dll")) << "references left on ws2_32.dll";
    // Wine's socket library takes one reference on iphlpapi.dll of its own with the first routing
    // query and keeps it (a bare program doing WSAStartup, SIO_ROUTING_INTERFACE_QUERY, WSACleanup
    // and the frees leaves it mapped too): one reference, never one per load.
    int references = 0;
    for (HMODULE left; (left = ::GetModuleHandleA("iphlpapi.dll")) && references < 5000; ++references)
        ::FreeLibrary(left);
    EXPECT_LE(references, 1) << "references left on iphlpapi.dll";
}

// Threads that end while the client library stays loaded, 16 at a time, each after a discovery
// (which throws and catches inside the library, so the thread has thread-local storage there):
// each thread's storage (some 64 bytes) is freed as the thread ends.
using Discovery = int(__cdecl*)(int, const char*, const char*);
Discovery discovery = nullptr;
int clientId = 0;

DWORD WINAPI discoverOnce(LPVOID) {
    return static_cast<DWORD>(discovery(clientId, "ALL_TRANSPORT", ""));
}

TEST_F(ResourceTest, ThreadsEndingWhileTheClientLibraryStaysLoaded) {
    kmx::UniqueModule client(::LoadLibraryA(kmxtest::clientLibraryPath().c_str()));
    ASSERT_TRUE(client);
    ASSERT_EQ(0, kmx::findProc<int(__cdecl*)()>(client.get(), "KmxInitialize")());
    ASSERT_EQ(0, kmx::findProc<int(__cdecl*)(int*, const char*)>(client.get(), "KmxGetClientId")(
                     &clientId, ""));
    discovery = kmx::findProc<Discovery>(client.get(), "KmxDiscovery");
    expectFlatOver(2, 125, [&](int round) {
        std::vector<kmx::UniqueHandle> threads;
        for (int i = 0; i < 16; ++i)
            threads.emplace_back(::CreateThread(nullptr, 0, discoverOnce, nullptr, 0, nullptr));
        for (const auto& thread : threads) {
            ASSERT_TRUE(thread) << round;
            ::WaitForSingleObject(thread.get(), INFINITE);
            DWORD result = 1;
            ::GetExitCodeThread(thread.get(), &result);
            ASSERT_EQ(0u, result) << round;
        }
    });
    kmx::findProc<int(__cdecl*)()>(client.get(), "KmxUninitialize")();
}

// `count` calls of a device export on the port P1 in one loaded library, each answering
// `expected`.
void expectDeviceCallsFlat(const char* exportName, int expected, int count) {
    kmxtest::LoadedLibrary library;
    auto call = library.paramsOut(exportName);
    expectFlatOver(5, count, [&](int i) {
        char out[128];
        std::uint32_t length = 0;
        ASSERT_EQ(expected, call("<PORTNAME>P1</PORTNAME>", out, sizeof out, &length)) << i;
    });
}

// A port with a printer and no scanner: every Unicode query looks the scanner up, runs a
// discovery, looks again, and answers 1796, through exceptions in both DLLs.
TEST_F(ResourceTest, UnknownPortCalls) {
    expectDeviceCallsFlat("GetSupportedUnicodeKmx", 1796, 5000);
}

TEST_F(ResourceTest, KnownPortCalls) { expectDeviceCallsFlat("GetINAInfoKmx", 0, 10000); }

}  // namespace

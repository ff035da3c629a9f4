// RegisterRemoteSubnetsKmx against the real registry and the simulated client library, with
// entries whose masks are given: what is stored, what is kept, and which codes come back. Masks
// computed from the routing table are proven on the chosen layouts of the namespace tests.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "remote_subnets_fixture.h"
#include "support/child_process.h"
#include "support/library.h"

using kmxtest::RemoteSubnetsTest;

namespace {

const char kNewValue[] = "<LocalSubnets>1</LocalSubnets><RemoteSubnets>";
const char kOthers[] = "<X>5</X><RemoteSubnets>A|1:M;</RemoteSubnets><Y>6</Y>";

TEST_F(RemoteSubnetsTest, StoredEntries) {
    const struct {
        const char* before;  // null: no value stored
        const char* list;
        int calls;
        const char* after;  // the whole value; for a new value, what follows kNewValue
    } cases[] = {
        {nullptr, "10.0.0.0:255.0.0.0;", 1, "10.0.0.0|1:255.0.0.0;</RemoteSubnets>"},
        {nullptr, "10.1.1.1:255.255.0.0;172.16.0.0:255.240.0.0;", 1,
         "10.1.1.1|1:255.255.0.0;172.16.0.0|1:255.240.0.0;</RemoteSubnets>"},
        {nullptr, "a:b:c;", 1, "a|1:b:c;</RemoteSubnets>"},
        {nullptr, "10.1.1.1", 1, "</RemoteSubnets>"},  // no ";": rewritten, nothing new
        {nullptr, "1.0.0.0:255.0.0.0;2.0.0.0:255.0.0.0;tail", 1,
         "1.0.0.0|1:255.0.0.0;2.0.0.0|1:255.0.0.0;</RemoteSubnets>"},
        {nullptr, "1.0.0.0:255.0.0.0;", 2,
         "1.0.0.0|1:255.0.0.0;1.0.0.0|1:255.0.0.0;</RemoteSubnets>"},
        {kOthers, "B:N;", 1, "<X>5</X><Y>6</Y><RemoteSubnets>A|1:M;B|1:N;</RemoteSubnets>"},
        {kOthers, "tail only", 1, "<X>5</X><Y>6</Y><RemoteSubnets>A|1:M;</RemoteSubnets>"},
        {"<Z>1</Z>", "C:N;", 1,
         "<Z>1</Z><RemoteSubnets>C|1:N;</RemoteSubnets>"},         // no LocalSubnets
        {"", "C:N;", 1, "<RemoteSubnets>C|1:N;</RemoteSubnets>"},  // empty, but stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        clean();
        sim().clearJournal();
        if (c.before) store(c.before);
        for (int call = 0; call < c.calls; ++call) EXPECT_EQ(0, registerSubnetList(c.list));
        EXPECT_EQ(c.before ? c.after : std::string(kNewValue) + c.after, stored());
        EXPECT_EQ(c.calls, discoveries());
    }
}

TEST_F(RemoteSubnetsTest, BadParametersChangeNothing) {
    store(kOthers);
    for (const char* params :
         {"", "<RemoteSubnets></RemoteSubnets>", "<remotesubnets>1.0.0.0;</remotesubnets>",
          "<RemoteSubnets>1.0.0.0;"}) {
        EXPECT_EQ(ERROR_INVALID_PARAMETER, registerSubnets(params)) << params;
    }
    EXPECT_EQ(ERROR_INVALID_PARAMETER, registerSubnets(nullptr));
    EXPECT_EQ(kOthers, stored());
    EXPECT_EQ(0, sim().count("KmxDiscovery"));
    kmxtest::LoadedLibrary uninitialised(kmxtest::libraryPath(), false);
    EXPECT_EQ(ERROR_INTERNAL_ERROR, uninitialised.params("RegisterRemoteSubnetsKmx")(
                                        "<RemoteSubnets>a:b;</RemoteSubnets>"));
}

// Stored settings that exist but cannot be read are kept: recreating them would lose every subnet
// registered before.
TEST_F(RemoteSubnetsTest, UnreadableSettingsAreKept) {
    const DWORD number = 7;
    const unsigned char bytes[] = {1, 2, 3};
    const struct {
        DWORD type;
        const void* data;
        DWORD size;
        const char* shown;
    } cases[] = {{REG_DWORD, &number, sizeof number, "<type 4>"},
                 {REG_BINARY, bytes, sizeof bytes, "<type 3>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        storeRaw(c.type, c.data, c.size);
        EXPECT_EQ(ERROR_INVALID_DATA, registerSubnetList("10.0.0.0:255.0.0.0;"));
        EXPECT_EQ(c.shown, stored());
    }
    EXPECT_EQ(0, sim().count("KmxDiscovery"));
}

TEST_F(RemoteSubnetsTest, WriteFailureAnswersItsCodeAndRunsNoDiscovery) {
    // Below a volatile key only volatile keys can be made: the settings' key cannot be created.
    kmx::UniqueKey parent;
    const std::string volatileKey = kmxtest::kNetBrand + "\\Kmx\\Shared\\Vlp3";
    ASSERT_EQ(
        ERROR_SUCCESS,
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, volatileKey.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                          KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, parent.receive(), nullptr));
    EXPECT_EQ(ERROR_CHILD_MUST_BE_VOLATILE, registerSubnetList("10.0.0.0:255.0.0.0;"));
    EXPECT_EQ("<none>", stored());
    EXPECT_EQ(0, sim().count("KmxDiscovery"));
}

TEST_F(RemoteSubnetsTest, DiscoveryFailureComesAfterTheWrite) {
    // A 122 of the client library is not about the caller's buffer (there is none).
    const struct {
        int discovery, result;
    } cases[] = {{ERROR_TIMEOUT, ERROR_TIMEOUT}, {ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_DATA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.discovery);
        useScenario(R"({"devices": [], "failures": {"KmxDiscovery": )" +
                    std::to_string(c.discovery) + "}}");
        EXPECT_EQ(c.result, registerSubnetList("10.0.0.0:255.0.0.0;"));
        EXPECT_EQ(std::string(kNewValue) + "10.0.0.0|1:255.0.0.0;</RemoteSubnets>", stored());
        clean();
    }
}

TEST_F(RemoteSubnetsTest, MissingClientLibraryAnswers126AfterTheWrite) {
    kmxtest::RenamedLibrary alone("hynoclient.dll", nullptr);  // same family, no client library
    EXPECT_EQ(ERROR_MOD_NOT_FOUND,
              alone->params("RegisterRemoteSubnetsKmx")("<RemoteSubnets>a:b;</RemoteSubnets>"));
    EXPECT_EQ(std::string(kNewValue) + "a|1:b;</RemoteSubnets>", stored());
}

// Run by IpLibraryTest.FailedCreationIsRepeated in a child whose IP library cannot be made
// (Windows 2000 without Icmp.dll): lists that need no mask never ask for it.
TEST_F(RemoteSubnetsTest, IpLibraryFailureStoresNothing) {
    KMX_CHILD_ONLY();
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, registerSubnetList("10.0.0.0:255.0.0.0;10.1.2.3;"));
    EXPECT_EQ("<none>", stored());
    EXPECT_EQ(0, sim().count("KmxDiscovery"));
    EXPECT_EQ(0, registerSubnetList("10.0.0.0:255.0.0.0;"));
    EXPECT_EQ(std::string(kNewValue) + "10.0.0.0|1:255.0.0.0;</RemoteSubnets>", stored());
}

// Every socket, key and library handle of a call is given back: a handle made after the calls
// gets the same value as one made before (a leaked handle would push it up). Without a client
// library, so that only this library's own work is counted.
TEST_F(RemoteSubnetsTest, NoHandleLeftOpen) {
    kmxtest::RenamedLibrary alone("hyleakcheck.dll", nullptr);
    const auto call = [&] {
        return alone->params("RegisterRemoteSubnetsKmx")(
            "<RemoteSubnets>10.0.0.1;172.16.0.1;239.1.2.3;10.0.0.0:255.0.0.0;</RemoteSubnets>");
    };
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, call());  // first use binds the system libraries for good
    const auto freshHandle = [] {
        kmx::UniqueHandle event(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        return event.get();
    };
    const HANDLE before = freshHandle();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ERROR_MOD_NOT_FOUND, call());
    EXPECT_EQ(before, freshHandle());
}

// The markers of every tag Search1 holds, and bare angle brackets, at the start, in the middle and
// at the end of a subnet list, of an IPADDRESS and of a NETMASK: each call is refused before
// anything is written, and the entries stored before stay readable, so that a later good
// registration still finds its device.
TEST_F(RemoteSubnetsTest, MarkupInAValueIsRefusedAndCostsNoEntry) {
    const char* const markup[] = {"<LocalSubnets>", "</LocalSubnets>", "<RemoteSubnets>",
                                  "</RemoteSubnets>", "</RemoteSubnets><RemoteSubnets>",
                                  "<", ">"};
    const auto placed = [](const std::string& value, const std::string& mark, int where) {
        const std::size_t at = where == 0 ? 0 : where == 1 ? value.size() / 2 : value.size();
        return value.substr(0, at) + mark + value.substr(at);
    };
    const std::string before = "<LocalSubnets>1</LocalSubnets><RemoteSubnets>A|1:M;</RemoteSubnets>";
    store(before);
    for (const char* mark : markup) {
        for (int where = 0; where < 3; ++where) {
            SCOPED_TRACE(std::string(mark) + " at " + std::to_string(where));
            EXPECT_EQ(ERROR_INVALID_PARAMETER,
                      registerSubnetList(placed("10.9.0.0:255.255.0.0;", mark, where)));
            // No OLDPORT: the only thing the switch could do before its 87 is store the entry.
            const auto switchWith = [&](const std::string& address, const std::string& mask) {
                return library().params("SwitchAllPrintObjectPortsKmx")(
                    ("<IPADDRESS>" + address + "</IPADDRESS><NETMASK>" + mask + "</NETMASK>")
                        .c_str());
            };
            EXPECT_EQ(ERROR_INVALID_PARAMETER,
                      switchWith(placed("10.8.0.0", mark, where), "255.255.0.0"));
            EXPECT_EQ(ERROR_INVALID_PARAMETER,
                      switchWith("10.8.0.0", placed("255.255.0.0", mark, where)));
            EXPECT_EQ(before, stored());
        }
    }
    EXPECT_EQ(0, discoveries());
    kmxtest::expectRemoteDemoDeviceFoundOnlyAfter(library(), "203.0.113.0:255.255.255.0;");
    EXPECT_EQ("<LocalSubnets>1</LocalSubnets><RemoteSubnets>A|1:M;203.0.113.0|1:255.255.255.0;"
              "</RemoteSubnets>",
              stored());
}

// A record someone else damaged (an older version, another product of the family) is neither
// rewritten nor grown: every registration into it answers 13 and leaves it byte for byte, and the
// transport is not asked to search with entries nobody can read.
TEST_F(RemoteSubnetsTest, DamagedRecordAnswers13AndNeverGrows) {
    const char* const damaged[] = {
        "</RemoteSubnets><LocalSubnets>1</LocalSubnets><RemoteSubnets>A|1:M;",  // close first
        "<LocalSubnets>1</LocalSubnets><RemoteSubnets>A|1:M;",                  // never closed
        "<LocalSubnets>1</LocalSubnets><RemoteSubnets>A|1:M;</RemoteSubnets>|1:N;</RemoteSubnets>",
        "<RemoteSubnets>A|1:M;<LocalSubnets>1</LocalSubnets></RemoteSubnets>",  // inside entries
        "<RemoteSubnets>A|1:M;</RemoteSubnets><RemoteSubnets>B|1:N;</RemoteSubnets>",
    };
    for (const char* record : damaged) {
        SCOPED_TRACE(record);
        clean();
        store(record);
        for (int call = 0; call < 3; ++call) {
            EXPECT_EQ(ERROR_INVALID_DATA, registerSubnetList("10.9.0.0:255.255.0.0;"));
            EXPECT_EQ(record, stored());
        }
    }
    EXPECT_EQ(0, discoveries());
}

TEST_F(RemoteSubnetsTest, RegisteredRemoteDeviceIsFound) {
    kmxtest::expectRemoteDemoDeviceFoundOnlyAfter(library(), "203.0.113.0:255.255.255.0;");
}

}  // namespace

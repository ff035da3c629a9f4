// The installer's thread and its COM state: every firewall export leaves the calling thread's
// apartment as it found it, whether it had none, a single-threaded or the multithreaded one; and
// a thousand calls leave no thread, handle or COM reference behind. Launched as Windows XP and
// as Windows 7 by firewall_versions_test.cpp.
#include <windows.h>
// before the COM headers, which need its types
#include <objbase.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "firewall_fixture.h"
#include "foundation/os_version.h"

namespace kmxtest {

namespace {

using FirewallApartment = FirewallExportTest;

struct Apartment {
    HRESULT result;
    APTTYPE type;
    bool operator==(const Apartment& other) const {
        return result == other.result && (FAILED(result) || type == other.type);
    }
};

Apartment currentApartment() {
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    const HRESULT result = ::CoGetApartmentType(&type, &qualifier);
    return {result, type};
}

TEST_F(FirewallApartment, EveryExportLeavesTheCallersApartmentAsItWas) {
    const bool ruleBased = kmx::OsVersion().isVistaOrLater();
    const struct {
        const char* label;
        DWORD init;  // 0: the thread has no apartment
    } cases[] = {
        {"no apartment", 0},
        {"single-threaded", COINIT_APARTMENTTHREADED},
        {"multithreaded", COINIT_MULTITHREADED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        firewall.clearJournal();
        std::thread caller([&] {
            if (c.init) {
                ASSERT_EQ(S_OK, ::CoInitializeEx(nullptr, c.init));
            }
            const Apartment before = currentApartment();
            EXPECT_EQ(0, createP2P());
            EXPECT_EQ(0, add(kAddParams));
            EXPECT_EQ(0, remove(kRemoveParams));
            EXPECT_TRUE(currentApartment() == before);
            if (c.init) {
                // One CoUninitialize leaves the thread without COM: nothing was left joined.
                ::CoUninitialize();
                const DWORD other = c.init == COINIT_MULTITHREADED ? COINIT_APARTMENTTHREADED
                                                                   : COINIT_MULTITHREADED;
                EXPECT_EQ(S_OK, ::CoInitializeEx(nullptr, other));
                ::CoUninitialize();
            }
        });
        caller.join();
        // From a multithreaded caller too the rule was made, in the caller's own apartment.
        const auto lines = firewall.journal();
        const bool ruleAdded =
            std::find(lines.begin(), lines.end(), "INetFwRules::Add(rule)") != lines.end();
        EXPECT_EQ(ruleBased, ruleAdded);
    }
}

// A fresh handle takes the lowest free slot, so leaked handles (threads, events) push its value
// up. Wine's GetProcessHandleCount answers 0, hence this measure.
std::uintptr_t freshHandleValue() {
    HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ::CloseHandle(event);
    return reinterpret_cast<std::uintptr_t>(event);
}

TEST_F(FirewallApartment, AThousandCallsLeaveNothingBehind) {
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_JOURNAL", nullptr);  // speed: no journal
    const int kRounds = 334;                                     // three calls each
    EXPECT_EQ(0, createP2P());  // first use: loads COM and the double
    const std::uintptr_t before = freshHandleValue();
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(0, createP2P());
        ASSERT_EQ(0, add(kAddParams));
        ASSERT_EQ(0, remove(kRemoveParams));
    }
    const std::uintptr_t after = freshHandleValue();
    std::printf("fresh handle value before %u, after %d export calls: %u\n",
                static_cast<unsigned>(before), 3 * kRounds, static_cast<unsigned>(after));
    EXPECT_LE(after, before + 16 * sizeof(HANDLE));
    EXPECT_EQ(0, firewall.liveObjects());
}

}  // namespace

}  // namespace kmxtest

// The recording double on its own, no library: COM loads it in a worker's apartment, three calls
// reach the current profile (the manager, its local policy, the current profile), and the end of
// the apartment frees it again, as for every call of the library's firewall exports. A double
// that kept anything per load (the run-time's semaphores and blocks) would make every resource
// figure taken through it measure the double.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "api/footprint.h"
#include "firewall_double.h"
#include "integration/firewall/firewall_classes.h"

namespace {

// One worker's apartment: the three calls, everything released, the apartment left. Answers
// whether each call succeeded.
bool reachCurrentProfile() {
    bool reached = false;
    std::thread worker([&] {
        if (FAILED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
        INetFwMgr* manager = nullptr;
        if (SUCCEEDED(::CoCreateInstance(kmx::kClsidNetFwMgr, nullptr, CLSCTX_INPROC_SERVER,
                                         kmx::kIidINetFwMgr,
                                         reinterpret_cast<void**>(&manager)))) {
            INetFwPolicy* policy = nullptr;
            if (SUCCEEDED(manager->get_LocalPolicy(&policy))) {
                INetFwProfile* profile = nullptr;
                if (SUCCEEDED(policy->get_CurrentProfile(&profile))) {
                    reached = true;
                    profile->Release();
                }
                policy->Release();
            }
            manager->Release();
        }
        ::CoUninitialize();
    });
    worker.join();
    return reached;
}

TEST(FirewallDoubleResources, LoadFreeCyclesLeaveNothingBehind) {
    kmxtest::FirewallDouble firewall;
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_JOURNAL", nullptr);  // a line per call: slower
    firewall.letGo();
    kmxtest::expectFlatOver(5, 500, [](int i) {
        ASSERT_TRUE(reachCurrentProfile()) << i;
        // Freed with its apartment: each cycle loads it anew.
        ASSERT_EQ(nullptr, ::GetModuleHandleA("kmxfwdouble.dll")) << i;
    });
}

}  // namespace

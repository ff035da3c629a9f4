/*
 * Walks from the firewall manager through its local policy to the current profile on a short-lived
 * thread, and lends the profile to a callback while those COM references are held. The caller
 * blocks until the thread ends, so the task record can carry the result back without a lock. A COM
 * failure on the way yields no code, only profileReached left false.
 */
#include "integration/firewall/firewall_profile.h"

#include "integration/firewall/firewall_classes.h"
#include "windows/com.h"
#include "windows/thread.h"

namespace kmx {

bool firewallApiSupported(const OsVersion& os) {
    if (!os.isXpOrLater()) return false;
    switch (os.osKind()) {
        case OsWinXP:
            return os.servicePackMajor() >= 2;
        case OsWinServer2003:
            return os.servicePackMajor() >= 1;
        default:
            return true;
    }
}

unsigned firewallWorkerMain(void* argument) {
    auto* task = static_cast<FirewallProfileTask*>(argument);
    if (!task) return 0;
    // A thread of our own, so RPC_E_CHANGED_MODE cannot really happen; should it, COM is usable
    // all the same and the apartment is not ours to leave.
    ComApartment apartment(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (!apartment.usable()) return 0;
    // Declared after the apartment, so the interface pointers are released before it is left.
    ComPtr<INetFwMgr> manager;
    if (FAILED(::CoCreateInstance(kClsidNetFwMgr, nullptr, CLSCTX_INPROC_SERVER, kIidINetFwMgr,
                                  manager.receiveVoid())))
        return 0;
    ComPtr<INetFwPolicy> policy;
    if (FAILED(manager->get_LocalPolicy(policy.receive()))) return 0;
    ComPtr<INetFwProfile> profile;
    if (FAILED(policy->get_CurrentProfile(profile.receive()))) return 0;
    task->profileReached = true;
    if (task->callback) task->callback(task->argument, profile.get());
    return 0;
}

void runOnCurrentProfile(FirewallProfileTask& task) {
    RunnableFunction work(&firewallWorkerMain, &task);
    Thread worker(&work);
    worker.start();
    worker.wait(INFINITE);
}

bool firewallAvailable() {
    if (!firewallApiSupported()) return false;
    FirewallProfileTask probe;
    runOnCurrentProfile(probe);
    return probe.profileReached;
}

unsigned failureCode(HRESULT hr) {
    const unsigned low = static_cast<unsigned>(hr) & 0xFFFFu;
    // 0x80000000 has no low bits and gives 31, so a failure is never returned as 0, which callers
    // would read as success.
    return low != 0 ? low : ERROR_GEN_FAILURE;
}

}  // namespace kmx

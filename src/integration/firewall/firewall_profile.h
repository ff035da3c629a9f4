// The firewall's current profile, reached through the per-profile interface on a worker thread
// of the call's own: each worker joins and leaves its own single-threaded apartment, so the
// installer's thread and its COM state play no part.
#pragma once

#include <windows.h>
// before the COM headers, which need its types
#include <netfw.h>

#include "foundation/os_version.h"

namespace kmx {

// Work to do with the current profile, on the worker thread. The record lives in the caller's
// frame for the whole call.
struct FirewallProfileTask {
    void (*callback)(void* argument, INetFwProfile* profile) = nullptr;  // may be null
    void* argument = nullptr;
    // Set by the worker once it holds the current profile, before the callback runs.
    bool profileReached = false;
};

// Whether this Windows has the firewall's COM interfaces: XP from Service Pack 2, Server 2003
// from Service Pack 1, and every later NT release.
bool firewallApiSupported(const OsVersion& os = OsVersion::instance());

// The worker thread's body; `task` is a FirewallProfileTask (null ends the thread at once).
unsigned firewallWorkerMain(void* task);

// Runs `task` on a fresh worker thread and returns when that thread has ended. Raises the
// Win32Exception of Thread::start when no thread can be created.
void runOnCurrentProfile(FirewallProfileTask& task);

// The gate, and a worker that reached the current profile.
bool firewallAvailable();

// The Win32 code a failing HRESULT stands for here: its low 16 bits (0x80070005 gives 5). A
// failure whose low bits are all zero still answers a failure, ERROR_GEN_FAILURE.
unsigned failureCode(HRESULT hr);

}  // namespace kmx

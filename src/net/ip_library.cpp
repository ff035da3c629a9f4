#include "net/ip_library.h"

#include <atomic>

#include "foundation/exception.h"
#include "foundation/os_version.h"
#include "foundation/proc_address.h"

namespace kmx {

namespace {

template <class Fn>
void bindTo(const BasicDllBase& library, Fn& slot, const char* name) {
    slot = procAs<Fn>(library.getProcAddress(name));
}

struct Creation {
    CriticalSection lock;
    std::atomic<IpLibrary*> made{nullptr};
};

Creation& creation() {
    static Creation state;
    return state;
}
// The lock exists before any export can run.
const Creation& madeAtLoad = creation();

constexpr WORD kSocketsVersion2 = 0x0002;

}  // namespace

IpLibrary& IpLibrary::instance() {
    Creation& state = creation();
    if (IpLibrary* made = state.made.load(std::memory_order_acquire)) return *made;
    Lock held(state.lock);
    if (!state.made.load(std::memory_order_relaxed))
        state.made.store(new IpLibrary(OsVersion::instance()), std::memory_order_release);
    return *state.made.load(std::memory_order_relaxed);
}

void IpLibrary::release() {
    Creation& state = creation();
    Lock held(state.lock);
    delete state.made.exchange(nullptr, std::memory_order_acq_rel);
}

// Binds every function of a table of ip_library.h from `library`.
#define KMX_BIND_ONE(name) bindTo(from, name, #name);
#define KMX_BIND_ALL(table, library)          \
    do {                                      \
        const BasicDllBase& from = (library); \
        table(KMX_BIND_ONE)                   \
    } while (0)

IpLibrary::IpLibrary(const OsVersion& os) {
    const bool xpOrLater = os.isXpOrLater();
    sockets.reset(new BasicDll<DllHandler>("ws2_32.dll"));
    KMX_BIND_ALL(KMX_SOCKET_FUNCTIONS, *sockets);
    if (xpOrLater) {
        // Windows 2000's socket library has no protocol-independent name resolution.
        KMX_BIND_ALL(KMX_NAME_RESOLUTION_FUNCTIONS, *sockets);
        ipHelper.reset(new BasicDll<DllHandler>("iphlpapi.dll"));
        KMX_BIND_ALL(KMX_IP_HELPER_FUNCTIONS, *ipHelper);
    }
    // The ICMP functions moved into the IP-helper library with Windows XP.
    if (!ipHelper) icmp.reset(new BasicDll<DllHandler>("Icmp.dll"));
    KMX_BIND_ALL(KMX_ICMP_FUNCTIONS, ipHelper ? *ipHelper : *icmp);
#undef KMX_BIND_ALL
#undef KMX_BIND_ONE

    WSADATA data = {};
    const int startup = WSAStartup(kSocketsVersion2, &data);
    if (startup != 0)
        KMX_THROW(WinSockException, "IpLibrary::IpLibrary() WSAStartup failed", startup);
    started = true;
}

// The start-up is ended while the socket library is still bound; the bindings go after it.
IpLibrary::~IpLibrary() {
    if (started) WSACleanup();
}

}  // namespace kmx

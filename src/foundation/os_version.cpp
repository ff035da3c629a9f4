#include "foundation/os_version.h"

#include <atomic>

#include <cstring>
#include <optional>

#include "foundation/exception.h"
#include "foundation/proc_address.h"

namespace kmx {

namespace {

constexpr DWORD kPlatform9x = VER_PLATFORM_WIN32_WINDOWS;
constexpr DWORD kPlatformNt = VER_PLATFORM_WIN32_NT;

OSVERSIONINFOEXA zeroRecord() {
    OSVERSIONINFOEXA record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// Built during static initialisation, before DllMain runs and before any export can be called.
// A failing query cannot be reported from here, so it is kept for DllMain to refuse the load.
struct LoadTimeVersion {
    std::optional<OsVersion> version;
    std::optional<Win32Exception> failure;

    LoadTimeVersion() {
        try {
            version.emplace();
        } catch (const Win32Exception& e) {
            failure = e;
            version.emplace(zeroRecord());
        }
    }
};

const LoadTimeVersion& loadTime() {
    static const LoadTimeVersion value;
    return value;
}

// Forces the read at static initialisation rather than at first use.
const LoadTimeVersion& readAtLoad = loadTime();

}  // namespace

OsVersion::OsVersion(VersionQuery query) : record_(zeroRecord()) {
    // The plain record first: 9x and NT 4.0 reject the extended size.
    record_.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!query(reinterpret_cast<LPOSVERSIONINFOA>(&record_)))
        KMX_THROW(Win32Exception, "OsVersion::OsVersion(): GetVersionEx failed", ::GetLastError());
    if (record_.dwPlatformId == kPlatformNt && record_.dwMajorVersion >= 5) {
        record_.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
        if (!query(reinterpret_cast<LPOSVERSIONINFOA>(&record_)))
            KMX_THROW(Win32Exception,
                      "OsVersion::OsVersion(): GetVersionEx failed with OSVERSIONINFOEX",
                      ::GetLastError());
    }
}

OsVersion::OsVersion(const OSVERSIONINFOEXA& record) : record_(record) {}

const OsVersion& OsVersion::instance() {
    return *loadTime().version;
}

const Exception* OsVersion::loadFailure() {
    const auto& failure = loadTime().failure;
    return failure ? &*failure : nullptr;
}

bool OsVersion::isNtFamily() const {
    return record_.dwPlatformId == kPlatformNt;
}

bool OsVersion::isWin2000OrLater() const {
    return isNtFamily() && record_.dwMajorVersion >= 5;
}

bool OsVersion::isXpOrLater() const {
    return isNtFamily() && (record_.dwMajorVersion > 5 ||
                            (record_.dwMajorVersion == 5 && record_.dwMinorVersion >= 1));
}

bool OsVersion::isVistaOrLater() const {
    return isNtFamily() && record_.dwMajorVersion >= 6;
}

std::uint16_t OsVersion::servicePackMajor() const {
    return record_.wServicePackMajor;
}

OsKind OsVersion::osKind() const {
    const DWORD platform = record_.dwPlatformId;
    const OsPlatform family = platform == kPlatform9x   ? OsPlatform::Windows9x
                              : platform == kPlatformNt ? OsPlatform::Nt
                                                        : OsPlatform::Other;
    return osKindOf(family, record_.dwMajorVersion, record_.dwMinorVersion);
}

namespace {

bool askIsWow64() {
    HMODULE kernel = ::GetModuleHandleA("kernel32");
    if (!kernel) return false;
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto isWow64Process = findProc<IsWow64ProcessFn>(kernel, "IsWow64Process");
    if (!isWow64Process) return false;
    BOOL flag = FALSE;
    isWow64Process(::GetCurrentProcess(), &flag);
    return flag == 1;
}

// 0 not asked yet, 1 no, 2 yes. A process never changes its answer, and every registry key asks,
// so the system is asked once; two threads asking at once both get the same answer.
std::atomic<int> wow64Answer{0};

}  // namespace

bool OsVersion::isWow64() {
    int answer = wow64Answer.load(std::memory_order_relaxed);
    if (answer == 0) {
        answer = askIsWow64() ? 2 : 1;
        wow64Answer.store(answer, std::memory_order_relaxed);
    }
    return answer == 2;
}

}  // namespace kmx

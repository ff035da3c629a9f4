// Which Windows the library runs on. Read once when the library loads; every version decision
// of the library goes through this one record.
#pragma once

#include <windows.h>

#include <cstdint>

#include "foundation/os_kind.h"

namespace kmx {

class Exception;

class OsVersion {
public:
    using VersionQuery = BOOL(WINAPI*)(LPOSVERSIONINFOA);

    // Asks `query` (GetVersionExA) for the record; raises Win32Exception when it fails.
    explicit OsVersion(VersionQuery query = ::GetVersionExA);
    // A record given as is, for decisions about a version we are not running on.
    explicit OsVersion(const OSVERSIONINFOEXA& record);

    // The record read at load. When that read failed, an all-zero record (every predicate false,
    // kind OsOther); the library then refuses to load, see loadFailure().
    static const OsVersion& instance();
    // The failure of the load-time read, or null when it worked.
    static const Exception* loadFailure();

    bool isNtFamily() const;
    bool isWin2000OrLater() const;
    bool isXpOrLater() const;
    bool isVistaOrLater() const;
    std::uint16_t servicePackMajor() const;
    OsKind osKind() const;

    // A 32-bit process on 64-bit Windows. Asked afresh on every call; false whenever the system
    // cannot tell.
    static bool isWow64();

    const OSVERSIONINFOEXA& record() const { return record_; }

private:
    OSVERSIONINFOEXA record_;
};

}  // namespace kmx

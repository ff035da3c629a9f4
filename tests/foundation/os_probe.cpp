// Prints the load-time OsVersion record and every decision made from it, on one line.
#include <cstdio>

#include "foundation/os_version.h"

int main() {
    const kmx::OsVersion& os = kmx::OsVersion::instance();
    const OSVERSIONINFOEXA& r = os.record();
    std::printf("platform=%lu version=%lu.%lu sp=%u kind=%u nt=%d w2k=%d xp=%d vista=%d wow64=%d\n",
                r.dwPlatformId, r.dwMajorVersion, r.dwMinorVersion, os.servicePackMajor(),
                static_cast<unsigned>(os.osKind()), os.isNtFamily(), os.isWin2000OrLater(),
                os.isXpOrLater(), os.isVistaOrLater(), kmx::OsVersion::isWow64());
    return kmx::OsVersion::loadFailure() ? 1 : 0;
}

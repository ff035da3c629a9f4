/*
 * Names a Windows release by exact match of major and minor, with 4.0 settled first because two
 * releases share it and only the platform separates them.
 */
#include "foundation/os_kind.h"

namespace kmx {

namespace {

struct Release {
    std::uint32_t major, minor;
    OsKind kind;
};

// The releases named by their numbers alone.
constexpr Release kReleases[] = {
    {4, 10, OsWin98},        {4, 90, OsWinMe},   {5, 0, OsWin2000}, {5, 1, OsWinXP},
    {5, 2, OsWinServer2003}, {6, 0, OsWinVista}, {6, 1, OsWin7},
};

}  // namespace

OsKind osKindOf(OsPlatform platform, std::uint32_t major, std::uint32_t minor) {
    if (major == 4 && minor == 0) {
        if (platform == OsPlatform::Windows9x) return OsWin95;
        return platform == OsPlatform::Nt ? OsWinNT4 : OsOther;
    }
    for (const Release& release : kReleases)
        if (release.major == major && release.minor == minor) return release.kind;
    // No nearest match is made: 6.2 or 10.0 ends here.
    return OsOther;
}

}  // namespace kmx

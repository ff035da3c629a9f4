// The Windows releases the library tells apart, named from the version numbers alone: plain
// arithmetic, the same on every system, kept apart from reading the numbers from Windows.
#pragma once

#include <cstdint>

namespace kmx {

enum OsKind : std::uint32_t {
    OsOther = 0,
    OsWin95 = 1,
    OsWin98 = 2,
    OsWinMe = 3,
    OsWinNT4 = 4,
    OsWin2000 = 5,
    OsWinXP = 6,
    OsWinServer2003 = 7,
    OsWinVista = 8,
    OsWin7 = 9,
};

// The family a version record names (its platform id); everything else counts as Other.
enum class OsPlatform { Other, Windows9x, Nt };

// Only 4.0 depends on the family (95 or NT 4.0); 4.10, 4.90 and the 5.x and 6.x releases are
// named by their numbers whatever family the record claims.
OsKind osKindOf(OsPlatform platform, std::uint32_t major, std::uint32_t minor);

}  // namespace kmx

#include "foundation/os_kind.h"

namespace kmx {

OsKind osKindOf(OsPlatform platform, std::uint32_t major, std::uint32_t minor) {
    if (platform == OsPlatform::Windows9x && major == 4 && minor == 0) return OsWin95;
    if (major == 4 && minor == 10) return OsWin98;
    if (major == 4 && minor == 90) return OsWinMe;
    if (platform == OsPlatform::Nt && major == 4 && minor == 0) return OsWinNT4;
    if (major == 5) {
        switch (minor) {
            case 0:
                return OsWin2000;
            case 1:
                return OsWinXP;
            case 2:
                return OsWinServer2003;
            default:
                return OsOther;
        }
    }
    if (major == 6) {
        switch (minor) {
            case 0:
                return OsWinVista;
            case 1:
                return OsWin7;
            default:
                return OsOther;
        }
    }
    return OsOther;
}

}  // namespace kmx

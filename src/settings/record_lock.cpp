#include "settings/record_lock.h"

#include "foundation/ascii.h"

namespace kmx {

std::string recordLockName(const std::string& keyPath, const std::string& valueName,
                           const OsVersion& os) {
    std::string name = "KMXREC_" + asciiLower(keyPath + "\\" + valueName);
    for (char& c : name)
        if (c == '\\') c = '/';
    return os.isWin2000OrLater() ? "Global\\" + name : name;
}

// Usable by every account, as the log's mutex: an installer running elevated and one that is
// not, or one running as the system account, must meet at the same lock. Creating a global
// object needs no privilege of its own (only making section objects and symbolic links there
// does), so a standard user's installer makes or opens this one as well.
RecordLock::RecordLock(const std::string& keyPath, const std::string& valueName)
    : mutex(false, recordLockName(keyPath, valueName), true), hold(mutex) {}

}  // namespace kmx

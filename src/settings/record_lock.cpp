#include "settings/record_lock.h"

#include "foundation/ascii.h"

namespace kmx {

std::string recordLockName(const std::string& keyPath, const std::string& valueName) {
    std::string name = "KMXREC_" + asciiLower(keyPath + "\\" + valueName);
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

// Usable by every account, as the log's mutex: an installer running elevated and one that is
// not must meet at the same lock.
RecordLock::RecordLock(const std::string& keyPath, const std::string& valueName)
    : mutex(false, recordLockName(keyPath, valueName), true), hold(mutex) {}

}  // namespace kmx

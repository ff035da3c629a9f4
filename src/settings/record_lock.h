// Serialises the read, change and write of one stored registry record across every thread,
// process and session: two installers of the same product family extending or replacing it at
// the same time would otherwise each write what they read, and the first one's change would be
// lost.
#pragma once

#include <string>

#include "foundation/os_version.h"
#include "windows/mutex.h"

namespace kmx {

// The mutex name of the record `valueName` in the key `keyPath` below HKEY_LOCAL_MACHINE: the
// same for every spelling of the path's letter case, with no backslash of its own. From Windows
// 2000 on the name is in the "Global\" namespace, which every session shares: an installer in
// the user's session and a deferred installer action in the services' session must meet at one
// mutex. Windows 9x and NT 4 have no namespaces (a backslash there is part of the name), so the
// name goes without.
std::string recordLockName(const std::string& keyPath, const std::string& valueName,
                           const OsVersion& os = OsVersion::instance());

// Holds the record's named mutex for a scope, waiting without time-out. Hold it only around the
// registry calls of the change itself, never around a call into another library or the spooler:
// an installer that hangs there would stop every other one. Raises Win32Exception when the mutex
// cannot be made.
class RecordLock {
public:
    RecordLock(const std::string& keyPath, const std::string& valueName);
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    Mutex mutex;
    InterProcessLock hold;
};

}  // namespace kmx

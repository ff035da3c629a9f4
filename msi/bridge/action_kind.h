// Which kind of custom action is running, from the installer's answers to MsiGetMode.
#pragma once

namespace kmxmsi {

enum class ActionKind { Immediate, Deferred, Rollback, Commit };

// The answers for MSIRUNMODE_SCHEDULED, _ROLLBACK and _COMMIT. Windows answers exactly one of
// them in the script and none outside it; Wine's installer also answers "scheduled" inside a
// rollback action, so rollback and commit are asked first.
ActionKind actionKindOf(bool scheduled, bool rollback, bool commit);

// "immediate", "deferred", "rollback" or "commit", as the bridge's log line names it.
const char* nameOf(ActionKind kind);

}  // namespace kmxmsi

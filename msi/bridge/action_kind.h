// Which kind of custom action is running, from the installer's answers to MsiGetMode.
#pragma once

namespace kmxmsi {

enum class ActionKind { Immediate, Deferred, Rollback, Commit };

// The answers for MSIRUNMODE_SCHEDULED, _ROLLBACK and _COMMIT. Windows answers exactly one of
// them in the script and none outside it; Wine's installer also answers "scheduled" inside a
// rollback action, so rollback and commit are asked first.
ActionKind actionKindOf(bool scheduled, bool rollback, bool commit);

// True for the actions of the installation script (deferred, rollback and commit), which Windows
// gives nothing but CustomActionData, ProductCode and UserSID: a rollback row that read its
// entry's property there would read it empty.
bool runsInScript(ActionKind kind);

// "immediate", "deferred", "rollback" or "commit", as the bridge's log line names it.
const char* nameOf(ActionKind kind);

}  // namespace kmxmsi

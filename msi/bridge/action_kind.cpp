/*
 * Puts the installer's three mode flags in a fixed order of precedence to give one kind: scheduled
 * and rollback together give Rollback, and with no flag set the action is Immediate.
 */
#include "action_kind.h"

namespace kmxmsi {

ActionKind actionKindOf(bool scheduled, bool rollback, bool commit) {
    if (rollback) return ActionKind::Rollback;
    if (commit) return ActionKind::Commit;
    return scheduled ? ActionKind::Deferred : ActionKind::Immediate;
}

bool runsInScript(ActionKind kind) {
    return kind != ActionKind::Immediate;
}

const char* nameOf(ActionKind kind) {
    switch (kind) {
    case ActionKind::Deferred: return "deferred";
    case ActionKind::Rollback: return "rollback";
    case ActionKind::Commit: return "commit";
    case ActionKind::Immediate: break;
    }
    return "immediate";
}

}  // namespace kmxmsi

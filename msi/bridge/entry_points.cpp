// The custom-action entry points: one per export, named like it (generated from the library's
// export table, less Initialize and Uninitialize, which every action calls itself).
#include "action.h"

#define KMXMSI_ENTRY(name, shape)                                    \
    extern "C" UINT __stdcall name(MSIHANDLE install) {              \
        return kmxmsi::runAction(install, #name, kmxmsi::Shape::shape); \
    }
#include "entry_points.inc"

// The undo of each half of the firewall pair, for rows of Execute="rollback". A tool that
// compiles such a row as an immediate or deferred action would remove or add the rule at the
// wrong time: the entry refuses to run then and says which step is missing.
extern "C" UINT __stdcall AddProgramFirewallExceptionRollback(MSIHANDLE install) {
    return kmxmsi::runRollbackAction(install, "AddProgramFirewallExceptionRollback",
                                     "RemoveProgramFirewallException", kmxmsi::Shape::Params);
}
extern "C" UINT __stdcall RemoveProgramFirewallExceptionRollback(MSIHANDLE install) {
    return kmxmsi::runRollbackAction(install, "RemoveProgramFirewallExceptionRollback",
                                     "AddProgramFirewallException", kmxmsi::Shape::Params);
}

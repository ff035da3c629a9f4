// The custom-action entry points: one per export, named like it (generated from the library's
// export table, less Initialize and Uninitialize, which every action calls itself).
#include "action.h"

#define KMXMSI_ENTRY(name, shape)                                    \
    extern "C" UINT __stdcall name(MSIHANDLE install) {              \
        return kmxmsi::runAction(install, #name, kmxmsi::Shape::shape); \
    }
#include "entry_points.inc"

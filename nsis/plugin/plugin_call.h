// One export called as a plugin function: its tagged parameter text popped from the script's
// stack, the export called in the library's session, its code pushed, and (for the exports that
// answer a buffer) its output pushed under the code.
#pragma once

#include "script_call.h"

#include "api/export_shapes.h"

namespace kmxnsis {

// What a plugin function answers when the library cannot be used: minus the Windows error of
// writing, loading or binding it, with the script's error flag set. The exports' own answers are
// never negative.
constexpr int loadFailureCode(DWORD error) {
    return -static_cast<int>(error);
}

void callExport(ScriptCall& call, const char* exportName, kmx::ExportShape shape);

}  // namespace kmxnsis

// One custom action: the bridge's entry points are this function with the export's name.
#pragma once

#include "library_call.h"

#include <windows.h>
#include <msi.h>

namespace kmxmsi {

// Reads the action's data (CustomActionData in the script, else the property named after the
// export), writes the library and the client library to a private folder, calls the export, logs
// one line and, in an immediate action, sets <export>_CODE and, for a buffer export, <export>_OUT.
// Answers ERROR_INSTALL_FAILURE for a nonzero code unless the data asks to ignore failures.
UINT runAction(MSIHANDLE install, const char* exportName, Shape shape);

// The entry `entryName`, which undoes a change by calling `exportName` with the data: runs only
// as a rollback action. In any other kind it logs that the row's type lacks the rollback bits
// and answers ERROR_INSTALL_FAILURE without calling the library.
UINT runRollbackAction(MSIHANDLE install, const char* entryName, const char* exportName,
                       Shape shape);

}  // namespace kmxmsi

// One call of an export as an installer makes it: load the library by its full path,
// Initialize, the export, Uninitialize, unload.
// The library is loaded with LOAD_WITH_ALTERED_SEARCH_PATH, so that the libraries it imports are
// looked up from its own folder first, not from the folder of the process that runs the action.
#pragma once

#include <windows.h>

#include <string>

#include "api/export_shapes.h"

namespace kmxmsi {

// How an export is called: the shapes of the library's export table.
using Shape = kmx::ExportShape;

struct CallResult {
    int code = 0;
    std::string output;      // the export's answer (buffer exports, code 0 only)
    std::wstring failure;    // what went wrong before the export could answer, when something did
};

// Calls `exportName` of the library at `libraryPath` with `params`.
CallResult callExport(const std::wstring& libraryPath, const char* exportName, Shape shape,
                      const std::string& params);

}  // namespace kmxmsi

// The code to answer for a Windows call that failed, for every caller that hands a system error
// on as its own result (the spooler wrappers, the port workers, the MSI bridge).
#pragma once

#include <windows.h>

namespace kmx {

// `error` itself, except that "no error" and "buffer too small" become ERROR_GEN_FAILURE. A
// failure must never read as success, and 122 tells an installer that its own buffer is too
// small, which it is not here.
inline int failureCodeOf(DWORD error) {
    if (error == ERROR_SUCCESS || error == ERROR_INSUFFICIENT_BUFFER) return ERROR_GEN_FAILURE;
    return static_cast<int>(error);
}

}  // namespace kmx

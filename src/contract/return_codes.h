// The one-line meanings of the Win32 error numbers the exports answer with, for people who read a
// result (the call driver prints them). The numbers themselves are the system's (<winerror.h>).
#pragma once

#include <windows.h>

namespace kmx {

struct ReturnCodeInfo {
    int code;
    const char* name;
    const char* meaning;
};

// The entry for `code`, or null for a code passed through from Windows or a device.
const ReturnCodeInfo* describeReturnCode(int code);

// The code to answer for a Windows call that failed with `error`: the error itself, except that
// "no error" and "buffer too small" become ERROR_GEN_FAILURE. A failure must never read as
// success, and 122 tells an installer that its own buffer is too small, which it is not here.
int failureCodeOf(DWORD error);

// The code to answer for a result of the device-communication client library (or a device
// behind it): the result itself, except that 122 becomes ERROR_INVALID_DATA. The client library
// answers 122 about a buffer of this library's own, or about none at all; passed on, it would tell
// the caller that its buffer was too small, with a length that means nothing.
int clientAnswerCode(int result);

}  // namespace kmx

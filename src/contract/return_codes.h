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

}  // namespace kmx

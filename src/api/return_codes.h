// The Win32 error numbers the exports answer with, and their one-line meanings for people who
// read a result (the call driver prints them).
#pragma once

namespace kmx {

enum ReturnCode : int {
    kSuccess = 0,               // ERROR_SUCCESS
    kNotEnoughMemory = 8,       // ERROR_NOT_ENOUGH_MEMORY
    kGenFailure = 31,           // ERROR_GEN_FAILURE
    kNotSupported = 50,         // ERROR_NOT_SUPPORTED
    kDupName = 52,              // ERROR_DUP_NAME
    kBadDevType = 66,           // ERROR_BAD_DEV_TYPE
    kInvalidParameter = 87,     // ERROR_INVALID_PARAMETER
    kInsufficientBuffer = 122,  // ERROR_INSUFFICIENT_BUFFER
    kModNotFound = 126,         // ERROR_MOD_NOT_FOUND
    kProcNotFound = 127,        // ERROR_PROC_NOT_FOUND
    kNotFound = 1168,           // ERROR_NOT_FOUND
    kInternalError = 1359,      // ERROR_INTERNAL_ERROR
    kUnknownPort = 1796,        // ERROR_UNKNOWN_PORT
};

struct ReturnCodeInfo {
    int code;
    const char* name;
    const char* meaning;
};

// The entry for `code`, or null for a code passed through from Windows or a device.
const ReturnCodeInfo* describeReturnCode(int code);

}  // namespace kmx

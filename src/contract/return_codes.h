// The codes the exports, the NSIS kit and the MSI bridge answer with: each one's Windows name,
// its name in the NSIS kit and its one-line meaning, for people who read a result (the call
// driver, the bridge's log, the NSIS plugin and include). The rows are those of
// return_codes.inc; the numbers themselves are the system's (<winerror.h>).
#pragma once

#include <windows.h>

#include <cstddef>

namespace kmx {

// Who answers a code.
enum class CodeSource {
    Export,   // the library's exports: a Win32 error number
    KitLoad,  // the NSIS kit, when the library cannot be loaded or bound: minus the error
    Bridge,   // the MSI custom-action library, about itself
};

struct ReturnCodeInfo {
    int code;
    const char* name;     // the Windows name: "ERROR_INTERNAL_ERROR"
    const char* meaning;  // one line, true for every export that answers the code
    const char* kitName;  // the NSIS kit's name: "KMX_ERROR_NOT_INITIALIZED"
    CodeSource source;
};

// The entry for `code`, or null for a code passed through from Windows or a device.
const ReturnCodeInfo* describeReturnCode(int code);

// Every entry, in the table's order.
struct ReturnCodeRows {
    const ReturnCodeInfo* first;
    std::size_t count;
    const ReturnCodeInfo* begin() const { return first; }
    const ReturnCodeInfo* end() const { return first + count; }
};
ReturnCodeRows allReturnCodes();

// The code to answer for a result of the device-communication client library (or a device
// behind it): the result itself, except that 122 becomes ERROR_INVALID_DATA. The client library
// answers 122 about a buffer of this library's own, or about none at all; passed on, it would tell
// the caller that its buffer was too small, with a length that means nothing.
int clientAnswerCode(int result);

}  // namespace kmx

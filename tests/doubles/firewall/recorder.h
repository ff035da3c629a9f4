// What the recording firewall double does with every call made on its objects: one journal line
// (KMX_FWDOUBLE_JOURNAL names the file) and the answer the test asked for.
//
// KMX_FWDOUBLE_FAIL lists calls to fail, "CALL=HRESULT" separated by ';', where CALL is a journal
// name such as "INetFwAuthorizedApplications::Add" or "create NetFwMgr", optionally followed by
// "#N" to fail only its N-th call in the current journal, e.g.
//   KMX_FWDOUBLE_FAIL=INetFwAuthorizedApplications::Add=0x80070005;INetFwPolicy::get_CurrentProfile#2=0x80004005
#pragma once

#include <windows.h>
// before the COM headers, which need its types
#include <oleauto.h>

#include <string>

namespace fwdouble {

// Journals `call(arguments)` and answers the configured failure, else `refusal` (S_OK unless the
// double refuses the call itself); a failure is journaled as "call(arguments) -> 0xHHHHHHHH".
HRESULT recordCall(const std::string& call, const std::string& arguments = "",
                   HRESULT refusal = S_OK) noexcept;
// Journals a line that is no call (object ends).
void recordEvent(const std::string& line) noexcept;

// A BSTR in quotes, each unit below 0x100 as that byte, others as \uXXXX; (null) for none.
std::string text(BSTR value);
std::string text(VARIANT_BOOL value);
std::string hex(unsigned long value);

}  // namespace fwdouble

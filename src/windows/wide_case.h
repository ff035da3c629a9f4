// Names Windows itself compares without regard to letter case, in every script: file paths,
// printer and port names.
#pragma once

#include <string>

namespace kmx {

// Whole texts equal as the system compares such names: CompareStringOrdinal ignoring case where
// Windows has it (Vista on), the system locale's upper case before.
bool equalIgnoringCase(const std::wstring& a, const std::wstring& b);

}  // namespace kmx

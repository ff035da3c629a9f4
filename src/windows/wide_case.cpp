/*
 * Compares two texts with the system's ordinal comparison when kernel32 exports it, and otherwise
 * by length and upper-cased copies.
 */
#include "windows/wide_case.h"

#include <windows.h>

#include "foundation/proc_address.h"

namespace kmx {

namespace {

using CompareOrdinal = int(WINAPI*)(LPCWSTR, int, LPCWSTR, int, BOOL);

std::wstring upper(const std::wstring& text) {
    std::wstring out = text;
    // LCMapStringW rejects a length of 0, so an empty text is returned as it is.
    if (!out.empty())
        ::LCMapStringW(LOCALE_SYSTEM_DEFAULT, LCMAP_UPPERCASE, text.data(),
                       static_cast<int>(text.size()), &out[0], static_cast<int>(out.size()));
    return out;
}

}  // namespace

bool equalIgnoringCase(const std::wstring& a, const std::wstring& b) {
    static const CompareOrdinal compare =
        findProc<CompareOrdinal>(::GetModuleHandleA("kernel32.dll"), "CompareStringOrdinal");
    if (compare)
        return compare(a.data(), static_cast<int>(a.size()), b.data(),
                       static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
    // Differing lengths answer false before either text is mapped, as with USB1 and USB001.
    return a.size() == b.size() && upper(a) == upper(b);
}

}  // namespace kmx

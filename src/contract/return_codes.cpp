#include "contract/return_codes.h"

namespace kmx {

namespace {

// The number a row shows its caller: the Windows error itself, or minus it for the kit's
// load failures.
constexpr int shownAs(CodeSource source, long windowsCode) {
    return static_cast<int>(source == CodeSource::KitLoad ? -windowsCode : windowsCode);
}

// Each row's number is the one its Windows name stands for.
#define KMX_RETURN_CODE(who, number, windowsName, kitName, meaning)  \
    static_assert(shownAs(CodeSource::who, windowsName) == (number), \
                  #windowsName " is not " #number);
#include "contract/return_codes.inc"
#undef KMX_RETURN_CODE

const ReturnCodeInfo kTable[] = {
#define KMX_RETURN_CODE(who, number, windowsName, kitName, meaning) \
    {number, #windowsName, meaning, #kitName, CodeSource::who},
#include "contract/return_codes.inc"
#undef KMX_RETURN_CODE
};

}  // namespace

const ReturnCodeInfo* describeReturnCode(int code) {
    for (const auto& entry : kTable)
        if (entry.code == code) return &entry;
    return nullptr;
}

ReturnCodeRows allReturnCodes() {
    return {kTable, sizeof kTable / sizeof kTable[0]};
}

int clientAnswerCode(int result) {
    return result == ERROR_INSUFFICIENT_BUFFER ? ERROR_INVALID_DATA : result;
}

}  // namespace kmx

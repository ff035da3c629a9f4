// The code a failed Windows call is answered with: never 0, never 122, anything else unchanged.
#include "windows/failure_code.h"

#include <gtest/gtest.h>

namespace {

TEST(FailureCodeOf, NeverSuccessNeverBufferTooSmallOtherwiseTheErrorItself) {
    const struct {
        DWORD error;
        int answered;
    } cases[] = {
        {ERROR_SUCCESS, ERROR_GEN_FAILURE},
        {ERROR_INSUFFICIENT_BUFFER, ERROR_GEN_FAILURE},
        {ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {ERROR_INVALID_PRINTER_NAME, ERROR_INVALID_PRINTER_NAME},
        {ERROR_MORE_DATA, ERROR_MORE_DATA},
        {0xFFFFFFFFu, -1},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].answered, kmx::failureCodeOf(cases[i].error)) << "case " << i;
}

}  // namespace

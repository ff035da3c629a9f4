// The output contract of the buffer exports: `*length` = the size of the output (text: with its
// terminating zero). When it does not fit in `size` bytes: 122 and the buffer untouched;
// otherwise copied and 0.
#pragma once

#include <cstdint>
#include <string>

namespace kmx {

// True when the caller's length variable shares bytes with its buffer. Such a call cannot be
// answered: the output would overwrite the length, or the length a part of the output.
bool lengthInsideBuffer(const void* buffer, std::uint32_t size, const std::uint32_t* length);

int copyTextOut(const std::string& text, char* buffer, std::uint32_t size, std::uint32_t* length);
int copyBytesOut(const void* bytes, std::uint32_t count, void* buffer, std::uint32_t size,
                 std::uint32_t* length);

}  // namespace kmx

// The output contract of the buffer exports: `*length` = the size of the output (text: with its
// terminating zero). When it does not fit in `size` bytes: 122 and the buffer untouched;
// otherwise copied and 0.
#pragma once

#include <cstdint>
#include <string>

namespace kmx {

int copyTextOut(const std::string& text, char* buffer, std::uint32_t size, std::uint32_t* length);
int copyBytesOut(const void* bytes, std::uint32_t count, void* buffer, std::uint32_t size,
                 std::uint32_t* length);

}  // namespace kmx

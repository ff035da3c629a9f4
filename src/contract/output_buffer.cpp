#include "contract/output_buffer.h"

#include <cstring>

#include "contract/return_codes.h"

namespace kmx {

int copyBytesOut(const void* bytes, std::uint32_t count, void* buffer, std::uint32_t size,
                 std::uint32_t* length) {
    *length = count;
    if (size < count) return ERROR_INSUFFICIENT_BUFFER;
    if (count > 0) std::memcpy(buffer, bytes, count);
    return ERROR_SUCCESS;
}

int copyTextOut(const std::string& text, char* buffer, std::uint32_t size, std::uint32_t* length) {
    return copyBytesOut(text.c_str(), static_cast<std::uint32_t>(text.size() + 1), buffer, size,
                        length);
}

}  // namespace kmx

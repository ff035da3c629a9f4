#include "contract/output_buffer.h"

#include <cstdint>
#include <cstring>

#include "contract/return_codes.h"

namespace kmx {

bool lengthInsideBuffer(const void* buffer, std::uint32_t size, const std::uint32_t* length) {
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const auto at = reinterpret_cast<std::uintptr_t>(length);
    return at < start + size && start < at + sizeof *length;
}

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

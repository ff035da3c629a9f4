/*
 * Text and raw bytes share one path: copyText counts the terminator in, copyBytes compares the
 * count with the capacity, and tooSmall reports the size needed.
 */
#include "contract/output_buffer.h"

#include <cstdint>
#include <cstring>

#include "contract/return_codes.h"

namespace kmx {

bool lengthInsideBuffer(const void* buffer, std::uint32_t size, const std::uint32_t* length) {
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const auto at = reinterpret_cast<std::uintptr_t>(length);
    // Two half-open ranges overlap when each starts before the other ends. For 8 bytes at 100, a
    // 4-byte length at 97 or 107 overlaps; at 96 or 108 it does not.
    return at < start + size && start < at + sizeof *length;
}

int OutputBuffer::check() const {
    return !buffer || !length || lengthInsideBuffer(buffer, size, length) ? ERROR_INVALID_PARAMETER
                                                                          : ERROR_SUCCESS;
}

void OutputBuffer::clear() const {
    std::memset(buffer, 0, size);
    *length = 0;
}

int OutputBuffer::copyBytes(const void* bytes, std::uint32_t count) const {
    if (size < count) return tooSmall(count);
    *length = count;
    // memcpy requires valid pointers even for zero bytes, so an empty output skips it.
    if (count > 0) std::memcpy(buffer, bytes, count);
    return ERROR_SUCCESS;
}

int OutputBuffer::copyText(const std::string& text) const {
    return copyBytes(text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

int OutputBuffer::tooSmall(std::uint32_t needed) const {
    *length = needed;
    return ERROR_INSUFFICIENT_BUFFER;
}

}  // namespace kmx

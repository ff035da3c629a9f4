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

// A caller's `size` bytes at `buffer` and its length variable, as an export received them. A view:
// copies write into the same caller memory. Every use but check() needs check() to have answered 0.
class OutputBuffer {
public:
    OutputBuffer(void* buffer, std::uint32_t size, std::uint32_t* length)
        : buffer(buffer), size(size), length(length) {}

    // 87 for a null buffer or length variable, or a length variable inside the buffer; else 0.
    int check() const;
    // Zeroes the `size` bytes and the length.
    void clear() const;

    // The output contract for `count` bytes: the length receives `count`; 122 when they do not
    // fit, else copied and 0.
    int copyBytes(const void* bytes, std::uint32_t count) const;
    // The same for `text` with its terminating zero.
    int copyText(const std::string& text) const;
    // 122 with `needed` in the length, the buffer untouched.
    int tooSmall(std::uint32_t needed) const;
    // Only the length, for answers that copy nothing but say how long something was.
    void setLength(std::uint32_t value) const { *length = value; }

    std::uint32_t capacity() const { return size; }

private:
    void* buffer;
    std::uint32_t size;
    std::uint32_t* length;
};

}  // namespace kmx

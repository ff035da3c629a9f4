// Calling a buffer export as the installer's answer needs it: with room for every answer the
// exports give, and once more at the size the export asks for when it answers 122.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/export_shapes.h"

namespace kmxmsi {

constexpr std::uint32_t kFirstBufferSize = 4096;
constexpr int kBufferTooSmall = 122;

// `call(buffer, size, &length)` is the export with its parameters bound. Answers its code; the
// output, `length` bytes, only for code 0.
template <class Call>
int callWithBuffer(Call call, std::string& output, std::uint32_t firstSize = kFirstBufferSize) {
    std::vector<char> buffer(firstSize);
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint32_t length = 0;
        const int code = call(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &length);
        // A second look only when the export names a size larger than the one it was given.
        if (code == kBufferTooSmall && attempt == 0 && length > buffer.size()) {
            buffer.assign(length, 0);
            continue;
        }
        if (code == 0 && length <= buffer.size()) output.assign(buffer.data(), length);
        return code;
    }
    return kBufferTooSmall;
}

// Calls the export at `entry` in `shape` with `params`; a buffer export as above, its output in
// `output` as the export wrote it (text with its terminating zero). Answers the export's code.
template <class Entry>
int callForAnswer(Entry entry, kmx::ExportShape shape, const char* params, std::string& output) {
    if (!kmx::answersBuffer(shape))
        return kmx::callInShape(entry, shape, params, nullptr, 0, nullptr);
    return callWithBuffer(
        [&](char* buffer, std::uint32_t size, std::uint32_t* length) {
            return kmx::callInShape(entry, shape, params, buffer, size, length);
        },
        output);
}

}  // namespace kmxmsi

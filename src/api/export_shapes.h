// How each shape of the export table (export_table.h) is called: the function type behind a
// shape, for hosts that bind the library's exports at run time. Plain C types only: a host may
// include this without any of the library's code.
#pragma once

#include <cstdint>

namespace kmx {

enum class ExportShape { None, Params, ParamsText, ParamsBytes, Text };

using NoArgsExport = int(__cdecl*)();
using ParamsExport = int(__cdecl*)(const char* params);
using ParamsBufferExport = int(__cdecl*)(const char* params, char* buffer, std::uint32_t size,
                                         std::uint32_t* length);
using BufferExport = int(__cdecl*)(char* buffer, std::uint32_t size, std::uint32_t* length);

constexpr bool takesParams(ExportShape shape) {
    return shape != ExportShape::None && shape != ExportShape::Text;
}
constexpr bool answersBuffer(ExportShape shape) {
    return shape == ExportShape::ParamsText || shape == ExportShape::ParamsBytes ||
           shape == ExportShape::Text;
}

}  // namespace kmx

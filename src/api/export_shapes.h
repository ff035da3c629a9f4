// How each export of the table (export_table.h) is called: the shapes, the function type behind
// each, the table's rows as data, and the one call of an export by its shape. For every
// host that binds the library's exports at run time (the call driver, the MSI bridge, the NSIS
// plugin, the tests). Plain C types only: a host may include this without any of the library's
// code.
#pragma once

#include <cstdint>
#include <cstring>

#include "api/export_table.h"

namespace kmx {

enum class ExportShape { None, Params, ParamsText, ParamsBytes, Text };

// The C type of an export of each shape; the library's own declarations are checked against it.
template <ExportShape>
struct ExportFunction;
template <>
struct ExportFunction<ExportShape::None> {
    using type = int(__cdecl*)();
};
template <>
struct ExportFunction<ExportShape::Params> {
    using type = int(__cdecl*)(const char* params);
};
template <>
struct ExportFunction<ExportShape::ParamsText> {
    using type = int(__cdecl*)(const char* params, char* buffer, std::uint32_t size,
                               std::uint32_t* length);
};
template <>
struct ExportFunction<ExportShape::ParamsBytes> {
    using type = int(__cdecl*)(const char* params, void* buffer, std::uint32_t size,
                               std::uint32_t* length);
};
template <>
struct ExportFunction<ExportShape::Text> {
    using type = int(__cdecl*)(char* buffer, std::uint32_t size, std::uint32_t* length);
};

using NoArgsExport = ExportFunction<ExportShape::None>::type;
using ParamsExport = ExportFunction<ExportShape::Params>::type;

constexpr bool takesParams(ExportShape shape) {
    return shape != ExportShape::None && shape != ExportShape::Text;
}
constexpr bool answersBuffer(ExportShape shape) {
    return shape == ExportShape::ParamsText || shape == ExportShape::ParamsBytes ||
           shape == ExportShape::Text;
}

// What an export does to the machine (the kinds of export_table.h).
enum class ExportKind { Session, Change, Query };

struct ExportRow {
    int ordinal;
    const char* name;
    ExportShape shape;
    ExportKind kind;
};

#define KMX_EXPORT_SHAPE_ROW(ordinal, name, shape, kind) \
    ExportRow{ordinal, #name, ExportShape::shape, ExportKind::kind},
inline constexpr ExportRow kExportRows[] = {KMX_EXPORT_TABLE(KMX_EXPORT_SHAPE_ROW)};
#undef KMX_EXPORT_SHAPE_ROW

// The row of the export `name` (exact, case-sensitive), or null.
inline const ExportRow* findExport(const char* name) {
    for (const ExportRow& row : kExportRows)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

// The export at `entry` (an address as GetProcAddress gives it) as a function of shape `S`.
template <ExportShape S, class Entry>
typename ExportFunction<S>::type exportAs(Entry entry) {
    // Through a generic function pointer: a direct cast between function types is flagged.
    return reinterpret_cast<typename ExportFunction<S>::type>(
        reinterpret_cast<void (*)()>(entry));
}

// Calls the export at `entry` in `shape`, handing on the arguments that shape takes and ignoring
// the others: `params` for the shapes that take parameters, `buffer`, `size` and `length` for
// those that answer a buffer. The arguments go as they are, null or not: what the export makes of
// them is its own contract.
template <class Entry>
int callInShape(Entry entry, ExportShape shape, const char* params, void* buffer,
                std::uint32_t size, std::uint32_t* length) {
    char* const text = static_cast<char*>(buffer);
    switch (shape) {
    case ExportShape::None:
        return exportAs<ExportShape::None>(entry)();
    case ExportShape::Params:
        return exportAs<ExportShape::Params>(entry)(params);
    case ExportShape::ParamsText:
        return exportAs<ExportShape::ParamsText>(entry)(params, text, size, length);
    case ExportShape::ParamsBytes:
        return exportAs<ExportShape::ParamsBytes>(entry)(params, buffer, size, length);
    case ExportShape::Text:
        return exportAs<ExportShape::Text>(entry)(text, size, length);
    }
    return 1;  // ERROR_INVALID_FUNCTION: no shape of the table
}

}  // namespace kmx

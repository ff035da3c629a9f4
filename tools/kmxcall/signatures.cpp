#include "signatures.h"

#include <cstdint>
#include <type_traits>

#include "api/export_table.h"
#include "api/exports.h"

namespace kmxcall {

namespace {

// The C type of an export of each shape.
template <Shape>
struct ShapeType;
template <>
struct ShapeType<Shape::None> {
    using type = int(__cdecl*)();
};
template <>
struct ShapeType<Shape::Params> {
    using type = int(__cdecl*)(const char*);
};
template <>
struct ShapeType<Shape::ParamsText> {
    using type = int(__cdecl*)(const char*, char*, std::uint32_t, std::uint32_t*);
};
template <>
struct ShapeType<Shape::ParamsBytes> {
    using type = int(__cdecl*)(const char*, void*, std::uint32_t, std::uint32_t*);
};
template <>
struct ShapeType<Shape::Text> {
    using type = int(__cdecl*)(char*, std::uint32_t, std::uint32_t*);
};

// The driver calls each export in the shape its row gives: the library's own declaration of the
// export (which its definition is compiled against) must have that type.
#define KMX_SIGNATURE_CHECK(ordinal, name, shape)                                   \
    static_assert(std::is_same_v<decltype(&::name), ShapeType<Shape::shape>::type>, \
                  #name " is not declared in the shape " #shape);
KMX_EXPORT_TABLE(KMX_SIGNATURE_CHECK)
#undef KMX_SIGNATURE_CHECK

#define KMX_SIGNATURE_ROW(ordinal, name, shape) {#name, Shape::shape, ordinal},
const Signature kSignatures[] = {
    KMX_EXPORT_TABLE(KMX_SIGNATURE_ROW){nullptr, Shape::None, 0},
};
#undef KMX_SIGNATURE_ROW

}  // namespace

const Signature* findSignature(const std::string& name) {
    for (const Signature* s = kSignatures; s->name; ++s)
        if (name == s->name) return s;
    return nullptr;
}

const Signature* allSignatures() {
    return kSignatures;
}

}  // namespace kmxcall

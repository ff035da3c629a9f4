// The driver calls each export in the shape its row of the export table gives: the library's own
// declaration of the export (which its definition is compiled against) must have that shape's
// type. Nothing but this check is compiled here.
#include <type_traits>

#include "api/export_shapes.h"
#include "api/exports.h"

#define KMX_SIGNATURE_CHECK(ordinal, name, shape, kind)                                  \
    static_assert(std::is_same_v<decltype(&::name),                                       \
                                 kmx::ExportFunction<kmx::ExportShape::shape>::type>,     \
                  #name " is not declared in the shape " #shape);
KMX_EXPORT_TABLE(KMX_SIGNATURE_CHECK)
#undef KMX_SIGNATURE_CHECK

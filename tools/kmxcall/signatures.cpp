#include "signatures.h"

#include "api/export_table.h"

namespace kmxcall {

namespace {

#define KMX_SIGNATURE_ROW(ordinal, name, shape, built) {#name, Shape::shape, ordinal},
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

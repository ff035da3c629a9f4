/*
 * Holds the brand table as constant data and finds entries by scanning from the top, comparing two
 * letters without regard to ASCII case.
 */
#include "settings/brand_table.h"

#include "foundation/ascii.h"

namespace kmx {

const BrandEntry brandTable[kBrandCount] = {
    {"nv", "Norvane Imaging", 1, "Norvane"},     {"nv", "Norvane Inkjet", 0, "Norvane Ink"},
    {"qz", "Quillzen Office", 1, "Quillzen"},    {"tb", "Tarbellow Print", 0, "Tarbellow"},
    {"md", "Mordrake Systems", 1, "Mordrake"},   {"fe", "Fenwhistle Devices", 0, "Fenwhistle"},
    {"ol", "Orlunde Laser", 1, "Orlunde"},       {"vk", "Valkenstoop", 0, "Valkenstoop"},
    {"ps", "Pellastrine", 1, "Pellastrine"},     {"gw", "Grumwold Graphics", 0, "Grumwold"},
    {"hy", "Hyrrel Scan", 1, "Hyrrel"},          {"jx", "Jaxtonbury Works", 0, "Jaxtonbury"},
    {"ki", "Kestimar Labs", 1, "Kestimar"},      {"lu", "Luvrenne Color", 0, "Luvrenne"},
    {"wy", "Wyndapple Digital", 1, "Wyndapple"}, {"zo", "Zorrimund", 0, "Zorrimund"},
};

bool brandCodeMatches(const BrandEntry& entry, const char* localId) {
    // localId[0] is tested before localId[1] is read, so an empty text is not read past its NUL; a
    // one-character text fails because its NUL equals no code letter.
    return asciiLower(localId[0]) == asciiLower(entry.code[0]) && localId[0] &&
           asciiLower(localId[1]) == asciiLower(entry.code[1]);
}

const BrandEntry* findBrand(const char* localId) {
    // "nv" stands in two entries: "NV12" answers Norvane Imaging, not Norvane Inkjet.
    for (const BrandEntry& entry : brandTable)
        if (brandCodeMatches(entry, localId)) return &entry;
    return nullptr;
}

}  // namespace kmx

// The product families the library serves, told apart by the first two letters of its file name.
#pragma once

#include <cstdint>

namespace kmx {

#pragma pack(push, 1)
struct BrandEntry {
    char code[3];              // two lower-case letters and a NUL
    char familyKey[33];        // the family's key name, directly under Software
    std::int32_t laserFamily;  // 1: laser and scanner families, 0: inkjet
    char displayName[20];      // for display; not read by the library
};
#pragma pack(pop)
static_assert(sizeof(BrandEntry) == 60, "entries have no gaps");

constexpr int kBrandCount = 16;
// Searched from the first entry; two entries may share a code, the first wins.
extern const BrandEntry brandTable[kBrandCount];

// The family key when no entry matches.
constexpr char kFallbackFamilyKey[] = "Norvane Tools";

// Whether the entry's code is the first two characters of `localId` (a NUL-terminated text),
// A-Z and a-z counting as the same. A text shorter than two characters matches nothing.
bool brandCodeMatches(const BrandEntry& entry, const char* localId);
// The first entry whose code matches `localId`, or null.
const BrandEntry* findBrand(const char* localId);

}  // namespace kmx

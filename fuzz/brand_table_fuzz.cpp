// The brand table: which family a local id selects; ASCII case, by which ids and names compare.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "foundation/ascii.h"
#include "fuzz_check.h"
#include "settings/brand_table.h"

namespace {

bool terminatedWithin(const char* field, std::size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

void checkTable() {
    for (const kmx::BrandEntry& entry : kmx::brandTable) {
        KMX_FUZZ_CHECK(entry.code[0] >= 'a' && entry.code[0] <= 'z');
        KMX_FUZZ_CHECK(entry.code[1] >= 'a' && entry.code[1] <= 'z' && entry.code[2] == '\0');
        KMX_FUZZ_CHECK(terminatedWithin(entry.familyKey, sizeof entry.familyKey));
        KMX_FUZZ_CHECK(entry.familyKey[0] != '\0');
        KMX_FUZZ_CHECK(terminatedWithin(entry.displayName, sizeof entry.displayName));
    }
}

std::string asciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void checkLookup(const std::string& localId) {
    const char* id = localId.c_str();  // the id as the library holds it: up to its first NUL
    const kmx::BrandEntry* found = kmx::findBrand(id);
    const std::size_t length = std::strlen(id);

    // The first entry whose code is the id's first two letters, either case.
    const kmx::BrandEntry* expected = nullptr;
    if (length >= 2) {
        const std::string prefix = kmx::asciiLower(std::string(id, 2));
        for (const kmx::BrandEntry& entry : kmx::brandTable)
            if (prefix == entry.code) {
                expected = &entry;
                break;
            }
    }
    KMX_FUZZ_CHECK(found == expected);
    for (const kmx::BrandEntry& entry : kmx::brandTable)
        KMX_FUZZ_CHECK(kmx::brandCodeMatches(entry, id) ==
                       (length >= 2 && kmx::asciiLower(std::string(id, 2)) == entry.code));

    // Only the first two characters count, in either case.
    KMX_FUZZ_CHECK(kmx::findBrand(kmx::asciiLower(id).c_str()) == found);
    KMX_FUZZ_CHECK(kmx::findBrand(asciiUpper(id).c_str()) == found);
    if (length >= 2) KMX_FUZZ_CHECK(kmx::findBrand(std::string(id, 2).c_str()) == found);
}

// Texts as the library compares them: up to the first NUL, A-Z and a-z the same, other bytes
// (8-bit ones included) only themselves.
void checkCaseCompare(const std::string& a, const std::string& b) {
    const std::string first = a.c_str(), second = b.c_str();
    const bool equal = kmx::equalsAsciiIgnoringCase(first.c_str(), second.c_str());
    KMX_FUZZ_CHECK(equal == (kmx::asciiLower(first) == kmx::asciiLower(second)));
    KMX_FUZZ_CHECK(equal == kmx::equalsAsciiIgnoringCase(second.c_str(), first.c_str()));
    KMX_FUZZ_CHECK(kmx::equalsAsciiIgnoringCase(first.c_str(), asciiUpper(first).c_str()));
    const std::string lower = kmx::asciiLower(first);
    KMX_FUZZ_CHECK(lower.size() == first.size() && kmx::asciiLower(lower) == lower);
    for (std::size_t i = 0; i < first.size(); ++i)
        if (first[i] < 'A' || first[i] > 'Z') KMX_FUZZ_CHECK(lower[i] == first[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool tableChecked = (checkTable(), true);
    (void)tableChecked;
    FuzzedDataProvider input(data, size);
    const std::string localId = input.ConsumeRandomLengthString(16);
    checkLookup(localId);
    checkCaseCompare(localId, input.ConsumeRemainingBytesAsString());
    return 0;
}

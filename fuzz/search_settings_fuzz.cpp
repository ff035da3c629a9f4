// The stored search settings over a run of registrations: whatever the stored value and the
// parameter texts hold, every entry accepted earlier is read back from the record exactly once and
// in order, a refused registration changes nothing, and the record never grows by more than what
// was accepted.
//
// Input: pieces separated by zero bytes (the exports take zero-terminated text, and the registry's
// text is read up to its first zero). When the first byte is odd, the first piece is the value
// stored before, else nothing is stored; every further piece is the value of one <RemoteSubnets>.
#include <string>
#include <vector>

#include "contract/tagged.h"
#include "fuzz_check.h"
#include "net/subnet_entries.h"

namespace {

const std::string kRemoteSubnets = "RemoteSubnets";

std::vector<std::string> pieces(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> out(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            out.emplace_back();
        else
            out.back() += static_cast<char>(data[i]);
    }
    return out;
}

// What the registration of `value` adds, as the export builds it from its parameter text; false
// when the export refuses the text.
bool accepted(const std::string& value, std::string& added) {
    const std::string params = kmx::makeTagged(kRemoteSubnets, value);
    std::string list;
    if (!kmx::getSoleTag(params, kRemoteSubnets, list) || list.empty()) return false;
    KMX_FUZZ_CHECK(list == value);
    added = kmx::normaliseSubnetList(list, [](const std::string&) { return "255.255.255.0"; });
    return true;
}

// The record as the network transport reads it (first occurrence) agrees with the strict read,
// and both give `entries`.
void checkReadsBack(const std::string& record, const std::string& entries) {
    std::string strict = "\x01unread", first = "\x01unread";
    KMX_FUZZ_CHECK(kmx::getSoleTag(record, kRemoteSubnets, strict) && strict == entries);
    KMX_FUZZ_CHECK(kmx::getTag(record, kRemoteSubnets, first) && first == entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::string> parts = pieces(data, size);
    const bool hasStored = data[0] & 1;
    const std::string initial = hasStored ? parts.front() : std::string();
    parts.erase(parts.begin());

    std::string record = initial;
    bool stored = hasStored;
    std::string others = initial;  // the record without its RemoteSubnets: never changes
    kmx::removeTag(others, kRemoteSubnets);
    std::string entries;  // every entry accepted so far, in order
    const bool readable = !hasStored || kmx::getSoleTag(initial, kRemoteSubnets, entries);
    std::size_t acceptedBytes = 0;

    for (const std::string& value : parts) {
        std::string added;
        if (!accepted(value, added)) continue;  // 87: nothing written
        std::string merged = "\x01untouched";
        const bool merges = kmx::mergeSearchSettings(stored ? &record : nullptr, added, merged);
        // A record this code wrote can always be merged into again; a damaged one never is.
        KMX_FUZZ_CHECK(merges == readable);
        if (!merges) {  // 13: the record stays as it was
            KMX_FUZZ_CHECK(merged == "\x01untouched");
            continue;
        }
        record = merged;
        stored = true;
        entries += added;
        acceptedBytes += added.size();
        checkReadsBack(record, entries);
        std::string rest = record;
        kmx::removeTag(rest, kRemoteSubnets);
        KMX_FUZZ_CHECK(rest == (hasStored ? others : std::string("<LocalSubnets>1</LocalSubnets>")));
    }
    // Bounded by what was there and what was added, markers and the new record's own tag aside.
    const std::size_t markers = kmx::makeTagged(kRemoteSubnets, "").size() +
                                sizeof "<LocalSubnets>1</LocalSubnets>" - 1;
    KMX_FUZZ_CHECK(record.size() <= initial.size() + acceptedBytes + markers);
    if (!readable) KMX_FUZZ_CHECK(record == initial);
    return 0;
}

// The remote subnets an installer registers, in the network transport's stored form. Plain text
// work: the masks of address-only entries come from the caller's function.
//
// A list is a run of entries each ending in ";": "address;" or "address:mask;". Stored entries
// are "address|1:mask;", the address exactly as written. Text after the last ";" is ignored;
// nothing is trimmed, checked or de-duplicated.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "contract/tagged.h"

namespace kmx {

// Appends the stored entry of one subnet, "address|1:mask;", both texts exactly as given: every
// entry stored, from a list or from a single address and mask, is written here.
inline void appendSubnetEntry(std::string& entries, std::string_view address,
                              std::string_view mask) {
    entries.append(address).append("|1:").append(mask).append(";");
}

// The stored entry of one subnet on its own.
inline std::string subnetEntry(std::string_view address, std::string_view mask) {
    std::string entry;
    appendSubnetEntry(entry, address, mask);
    return entry;
}

// The stored entries of `list`, in input order. `maskFor(address)` gives the mask text of an entry
// written without one. An entry with a colon gets "|1" before its first colon only ("a:b:c;"
// becomes "a|1:b:c;"). Linear in the length of the list.
template <class MaskFor>
std::string normaliseSubnetList(const std::string& list, MaskFor&& maskFor) {
    std::string added;
    added.reserve(list.size() + list.size() / 2);
    const std::string_view text(list);
    std::size_t start = 0;
    for (std::size_t end; (end = list.find(';', start)) != std::string::npos; start = end + 1) {
        // The colon is looked for inside the entry only: searching on to the end of the list
        // for every address-only entry would make a long list of them quadratic.
        const std::size_t colon = static_cast<std::size_t>(
            std::find(list.begin() + start, list.begin() + end, ':') - list.begin());
        if (colon < end) {
            appendSubnetEntry(added, text.substr(start, colon - start),
                              text.substr(colon + 1, end - colon - 1));
        } else {
            const std::string address = list.substr(start, end - start);
            appendSubnetEntry(added, address, maskFor(address));
        }
    }
    return added;
}

// The mask an address-only entry is stored with: its class mask OR the mask of the local
// interface it is routed through (0 when unknown). For contiguous masks, the longer of the two.
std::uint32_t combinedSubnetMask(std::uint32_t remote, std::uint32_t routeMask);

// The search settings after registering `added` (stored entries, plain text). With `stored` (the
// value as read): its other tags kept, its RemoteSubnets (empty when absent) extended and moved
// to the end. Without one (nothing stored yet): "<LocalSubnets>1</LocalSubnets>" and the new
// entries. False, and `merged` untouched, when the stored RemoteSubnets cannot be read without
// guessing (getSoleTag): rewriting a damaged record would hide or repeat what others stored; and
// when `added` is not plain, which would damage it.
bool mergeSearchSettings(const std::string* stored, const std::string& added, std::string& merged);

}  // namespace kmx

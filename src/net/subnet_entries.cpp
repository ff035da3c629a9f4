/*
 * Works out the mask for a remote subnet and adds entries to the stored settings text, building
 * the result in a local copy so that a refusal leaves the caller's string alone.
 */
#include "net/subnet_entries.h"

#include "net/dotted_quad.h"

namespace kmx {

namespace {
const char kRemoteSubnets[] = "RemoteSubnets";
const char kNewSettings[] = "<LocalSubnets>1</LocalSubnets>";
}  // namespace

std::uint32_t combinedSubnetMask(std::uint32_t remote, std::uint32_t routeMask) {
    return classfulMask(remote) | routeMask;
}

bool mergeSearchSettings(const std::string* stored, const std::string& added, std::string& merged) {
    std::string settings = stored ? *stored : std::string(kNewSettings);
    std::string entries;
    if (!isPlainValue(added)) return false;
    if (stored && !getSoleTag(settings, kRemoteSubnets, entries)) return false;
    // Joined without a separator, since each entry brings its own closing ";".
    setTag(settings, kRemoteSubnets, entries + added);
    merged = std::move(settings);
    return true;
}

}  // namespace kmx

// Remote subnet lists and the search settings they are merged into, with the masks the entries
// are stored with.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contract/tagged.h"
#include "fuzz_check.h"
#include "net/dotted_quad.h"
#include "net/subnet_entries.h"

namespace {

const std::string kRemoteSubnets = "RemoteSubnets";

// A strict reader of the formatter's output: four decimal numbers of 0-255, no leading zeros.
bool readDottedQuad(const std::string& text, std::uint32_t& address) {
    std::uint32_t value = 0;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && (at >= text.size() || text[at++] != '.')) return false;
        const std::size_t first = at;
        std::uint32_t number = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 3)
            number = number * 10 + static_cast<std::uint32_t>(text[at++] - '0');
        if (at == first || number > 255 || (text[first] == '0' && at - first > 1)) return false;
        value = value << 8 | number;
    }
    address = value;
    return at == text.size();
}

bool contiguous(std::uint32_t mask) {
    return (~mask & (~mask + 1)) == 0;
}

void checkMasks(std::uint32_t address, std::uint32_t routeMask) {
    const std::string text = kmx::formatDottedQuad(address);
    std::uint32_t read = 0;
    KMX_FUZZ_CHECK(text.size() <= 15 && readDottedQuad(text, read) && read == address);

    const std::uint32_t classful = kmx::classfulMask(address);
    const unsigned top = address >> 28;
    KMX_FUZZ_CHECK(classful == (top < 8    ? 0xFF000000u
                                : top < 12 ? 0xFFFF0000u
                                : top < 14 ? 0xFFFFFF00u
                                           : 0u));
    const std::uint32_t combined = kmx::combinedSubnetMask(address, routeMask);
    KMX_FUZZ_CHECK((combined & classful) == classful && (combined & routeMask) == routeMask);
    if (contiguous(routeMask)) KMX_FUZZ_CHECK(combined == std::max(classful, routeMask));
}

// The list the stored entries say was registered, every mask written out: "a|1:m;" -> "a:m;".
// The address of a stored entry holds no colon, so its "|1" is the two bytes before the first.
bool unstore(const std::string& stored, std::string& list) {
    std::size_t start = 0;
    for (std::size_t end; (end = stored.find(';', start)) != std::string::npos; start = end + 1) {
        const std::size_t colon = stored.find(':', start);
        if (colon > end || colon < start + 2 || stored.compare(colon - 2, 2, "|1") != 0)
            return false;
        list.append(stored, start, colon - 2 - start).append(stored, colon, end + 1 - colon);
    }
    return start == stored.size();
}

// Any text gives some mask; the route's mask keeps it from being only the class mask.
std::string maskOf(const std::string& address, std::uint32_t routeMask) {
    const auto remote = static_cast<std::uint32_t>(std::hash<std::string>()(address));
    return kmx::formatDottedQuad(kmx::combinedSubnetMask(remote, routeMask));
}

void checkNormalised(const std::string& list, std::uint32_t routeMask) {
    std::vector<std::string> asked;
    const std::string stored = kmx::normaliseSubnetList(list, [&](const std::string& address) {
        asked.push_back(address);
        return maskOf(address, routeMask);
    });

    // One stored entry per ";" of the list, nothing after the last one.
    const auto entries = std::count(list.begin(), list.end(), ';');
    KMX_FUZZ_CHECK(std::count(stored.begin(), stored.end(), ';') == entries);
    KMX_FUZZ_CHECK(stored.empty() || stored.back() == ';');

    // Masks are asked for exactly the entries written without one, in order; putting them into
    // the list gives back what was stored when read back.
    std::string expectedList;
    std::size_t start = 0, next = 0;
    for (std::size_t end; (end = list.find(';', start)) != std::string::npos; start = end + 1) {
        const std::string entry = list.substr(start, end - start);
        if (entry.find(':') == std::string::npos) {
            KMX_FUZZ_CHECK(next < asked.size() && asked[next] == entry);
            expectedList += entry + ":" + maskOf(entry, routeMask) + ";";
            ++next;
        } else {
            expectedList += entry + ";";
        }
    }
    KMX_FUZZ_CHECK(next == asked.size());
    std::string unstored;
    KMX_FUZZ_CHECK(unstore(stored, unstored) && unstored == expectedList);

    // A list whose every entry has its mask stores the same again.
    const std::string again = kmx::normaliseSubnetList(unstored, [](const std::string&) {
        KMX_FUZZ_CHECK(!"no mask asked for");
        return std::string();
    });
    KMX_FUZZ_CHECK(again == stored);
}

void checkMerged(const std::string* stored, const std::string& first, const std::string& second) {
    std::string merged;
    const std::string base = stored ? *stored : "<LocalSubnets>1</LocalSubnets>";
    std::string old, others = base;
    // A record whose entries cannot be read without guessing is never merged into.
    if (!kmx::mergeSearchSettings(stored, first, merged)) {
        KMX_FUZZ_CHECK(!kmx::isPlainValue(first) ||
                       (stored && !kmx::getSoleTag(*stored, kRemoteSubnets, old)));
        return;
    }
    if (!stored) {
        KMX_FUZZ_CHECK(merged == "<LocalSubnets>1</LocalSubnets><RemoteSubnets>" + first +
                                     "</RemoteSubnets>");
    }
    kmx::getTag(base, kRemoteSubnets, old);
    kmx::removeTag(others, kRemoteSubnets);
    KMX_FUZZ_CHECK(merged == others + kmx::makeTagged(kRemoteSubnets, old + first));

    const auto markers = kmx::tagMarkers(kRemoteSubnets);
    const auto clean = [&](const std::string& text) {
        return text.find(markers.second) == std::string::npos &&
               text.find(markers.first) == std::string::npos;
    };
    if (!clean(others) || !clean(old + first + second)) return;
    // Registering in two steps stores what registering both at once does.
    std::string twoSteps, atOnce;
    KMX_FUZZ_CHECK(kmx::mergeSearchSettings(&merged, second, twoSteps) ==
                   kmx::mergeSearchSettings(stored, first + second, atOnce));
    KMX_FUZZ_CHECK(twoSteps == atOnce);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::uint32_t address = input.ConsumeIntegral<std::uint32_t>();
    const std::uint32_t routeMask = input.ConsumeBool()
                                        ? input.ConsumeIntegral<std::uint32_t>()
                                        : ~0u << input.ConsumeIntegralInRange(0, 31);
    const bool hasStored = input.ConsumeBool();
    const std::string stored = input.ConsumeRandomLengthString(128);
    const std::string second = input.ConsumeRandomLengthString(64);
    const std::string list = input.ConsumeRemainingBytesAsString();

    checkMasks(address, routeMask);
    checkNormalised(list, routeMask);
    checkMerged(hasStored ? &stored : nullptr, list, second);
    return 0;
}

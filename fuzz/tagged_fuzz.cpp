// Tagged text: reading, replacing and removing elements of any text under any key.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "contract/tagged.h"
#include "fuzz_check.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Markers of a key without angle brackets cannot overlap themselves, each other or what stands
// beside them, so an element appended after text free of both markers is the one found first.
bool plainKey(const std::string& key) {
    return !key.empty() && key.find_first_of("<>") == std::string::npos;
}

void checkMarkers(const std::string& key, const std::string& value) {
    const auto markers = kmx::tagMarkers(key);
    KMX_FUZZ_CHECK(markers.first == "<" + key + ">");
    KMX_FUZZ_CHECK(markers.second == "</" + key + ">");
    const std::string element = kmx::makeTagged(key, value);
    KMX_FUZZ_CHECK(element == markers.first + value + markers.second);
    std::string read;
    KMX_FUZZ_CHECK(kmx::getTag(element, key, read));
    if (plainKey(key) && !contains(value, markers.second)) KMX_FUZZ_CHECK(read == value);
}

void checkGet(const std::string& text, const std::string& key) {
    const auto markers = kmx::tagMarkers(key);
    const std::size_t open = text.find(markers.first);
    const std::size_t start = open == std::string::npos ? open : open + markers.first.size();
    const std::size_t close =
        open == std::string::npos ? open : text.find(markers.second, start);
    std::string value = "\x01untouched";
    const bool found = kmx::getTag(text, key, value);
    KMX_FUZZ_CHECK(found == (close != std::string::npos));
    if (!found) {
        KMX_FUZZ_CHECK(value == "\x01untouched");
        return;
    }
    // The value starts right after the first open marker and ends at the first close marker
    // behind it; a close marker in front of the open one ends nothing.
    KMX_FUZZ_CHECK(text.compare(start, value.size(), value) == 0);
    KMX_FUZZ_CHECK(start + value.size() == close);

    // The strict read agrees with the plain one wherever it reads at all.
    std::string sole = "\x01untouched";
    if (kmx::getSoleTag(text, key, sole) && sole != "\x01untouched") {
        KMX_FUZZ_CHECK(sole == value && kmx::isPlainValue(sole));
    }
}

// The first element's range is erased: its open marker up to the end of the first close marker
// behind it. Without such a close marker nothing is erased, so the text never shrinks to the
// open marker or grows when the element is set again.
std::string expectedRemoval(const std::string& text, const std::string& key) {
    const auto markers = kmx::tagMarkers(key);
    const std::size_t open = text.find(markers.first);
    if (key.empty() || open == std::string::npos) return text;
    const std::size_t close = text.find(markers.second, open + markers.first.size());
    if (close == std::string::npos) return text;
    return text.substr(0, open) + text.substr(close + markers.second.size());
}

void checkRemoveAndSet(const std::string& text, const std::string& key, const std::string& value,
                       const std::string& second) {
    std::string removed = text;
    kmx::removeTag(removed, key);
    KMX_FUZZ_CHECK(removed == expectedRemoval(text, key));

    std::string set = text;
    kmx::setTag(set, key, value);
    if (key.empty()) {
        KMX_FUZZ_CHECK(set == text);
        return;
    }
    KMX_FUZZ_CHECK(set == removed + kmx::makeTagged(key, value));

    const auto markers = kmx::tagMarkers(key);
    if (!plainKey(key) || contains(removed, markers.first) || contains(removed, markers.second) ||
        contains(value, markers.second) || contains(second, markers.second))
        return;
    // What was set is what is read, and setting again replaces it in place of adding a second.
    std::string read;
    KMX_FUZZ_CHECK(kmx::getTag(set, key, read) && read == value);
    kmx::setTag(set, key, second);
    KMX_FUZZ_CHECK(set == removed + kmx::makeTagged(key, second));
    KMX_FUZZ_CHECK(kmx::getTag(set, key, read) && read == second);
    kmx::removeTag(set, key);
    KMX_FUZZ_CHECK(set == removed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string key = input.ConsumeRandomLengthString(32);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string second = input.ConsumeRandomLengthString(64);
    const std::string text = input.ConsumeRemainingBytesAsString();

    checkMarkers(key, value);
    checkGet(text, key);
    checkRemoveAndSet(text, key, value, second);
    return 0;
}

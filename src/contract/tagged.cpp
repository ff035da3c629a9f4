#include "contract/tagged.h"

#include <cstdint>

namespace kmx {

namespace {

// Both markers are searched from the start of the text, independently of each other, so
// malformed text (close before open) is read and erased by fixed rules rather than rejected.
void eraseElement(std::string& text, const std::string& key) {
    const auto markers = tagMarkers(key);
    const std::size_t open = text.find(markers.first);
    const std::size_t close = text.find(markers.second);
    if (open == std::string::npos || close == std::string::npos) return;
    // Unsigned 32-bit on purpose: a close marker ending before the open marker wraps around and
    // so erases everything from the open marker to the end; erase() clamps the count.
    const std::uint32_t count = static_cast<std::uint32_t>(close + markers.second.size() - open);
    text.erase(open, count);
}

}  // namespace

std::pair<std::string, std::string> tagMarkers(const std::string& key) {
    std::string open = "<>";
    std::string close = "</>";
    open.insert(1, key);
    close.insert(2, key);
    return {open, close};
}

std::string makeTagged(const std::string& key, const std::string& value) {
    const auto markers = tagMarkers(key);
    return markers.first + value + markers.second;
}

bool getTag(const std::string& text, const std::string& key, std::string& value) {
    const auto markers = tagMarkers(key);
    const std::size_t open = text.find(markers.first);
    const std::size_t close = text.find(markers.second);
    if (open == std::string::npos || close == std::string::npos) return false;
    const std::size_t start = open + markers.first.size();
    value = close >= start ? text.substr(start, close - start) : text.substr(start);
    return true;
}

void setTag(std::string& text, const std::string& key, const std::string& value) {
    if (key.empty()) return;
    const std::string element = makeTagged(key, value);
    eraseElement(text, key);
    text += element;
}

void removeTag(std::string& text, const std::string& key) {
    if (key.empty()) return;
    eraseElement(text, key);
}

}  // namespace kmx

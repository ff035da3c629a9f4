#include "contract/tagged.h"

namespace kmx {

namespace {

struct ElementRange {
    std::size_t open = std::string::npos;  // start of the open marker
    std::size_t value = 0;                 // start of the value
    std::size_t close = std::string::npos;  // start of the close marker
};

// The first element of `key`: the first open marker and the first close marker behind it. A
// close marker in front of the open one belongs to no element; reading or erasing up to the end
// of the text instead would carry it into the value, and a record rewritten that way doubles.
bool findElement(const std::string& text, const std::string& key, ElementRange& range) {
    const auto markers = tagMarkers(key);
    range.open = text.find(markers.first);
    if (range.open == std::string::npos) return false;
    range.value = range.open + markers.first.size();
    range.close = text.find(markers.second, range.value);
    return range.close != std::string::npos;
}

void eraseElement(std::string& text, const std::string& key) {
    ElementRange range;
    if (!findElement(text, key, range)) return;
    text.erase(range.open, range.close + tagMarkers(key).second.size() - range.open);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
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
    ElementRange range;
    if (!findElement(text, key, range)) return false;
    value = text.substr(range.value, range.close - range.value);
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

bool isPlainValue(const std::string& value) {
    return value.find_first_of("<>") == std::string::npos;
}

bool getSoleTag(const std::string& text, const std::string& key, std::string& value) {
    const auto markers = tagMarkers(key);
    const std::size_t opens = occurrences(text, markers.first);
    const std::size_t closes = occurrences(text, markers.second);
    if (opens == 0 && closes == 0) return true;
    if (opens != 1 || closes != 1) return false;
    std::string read;
    if (!getTag(text, key, read) || !isPlainValue(read)) return false;
    value = std::move(read);
    return true;
}

bool isPlainTaggedText(const std::string& text) {
    std::size_t at = 0;
    for (std::size_t open; (open = text.find('<', at)) != std::string::npos;) {
        if (text.find('>', at) < open) return false;  // a '>' between elements
        const std::size_t keyEnd = text.find_first_of("<>", open + 1);
        if (keyEnd == std::string::npos || text[keyEnd] != '>' || keyEnd == open + 1) return false;
        const std::string key = text.substr(open + 1, keyEnd - open - 1);
        if (key.find('/') != std::string::npos) return false;
        const std::string close = "</" + key + ">";
        const std::size_t valueEnd = text.find_first_of("<>", keyEnd + 1);
        if (valueEnd == std::string::npos || text.compare(valueEnd, close.size(), close) != 0)
            return false;
        at = valueEnd + close.size();
    }
    return text.find('>', at) == std::string::npos;
}

}  // namespace kmx

// Tagged parameter text: elements <KEY>value</KEY> one after another. Found by plain,
// case-sensitive search for the first occurrence of each marker; no escaping, no nesting rules.
#pragma once

#include <string>
#include <utility>

namespace kmx {

// ("<KEY>", "</KEY>")
std::pair<std::string, std::string> tagMarkers(const std::string& key);

std::string makeTagged(const std::string& key, const std::string& value);

// True and the value when both markers are present; false and `value` untouched otherwise.
// When the close marker comes before the value starts, the value runs to the end of the text.
bool getTag(const std::string& text, const std::string& key, std::string& value);

// Removes the first element of `key` and appends <key>value</key>. An empty key does nothing.
void setTag(std::string& text, const std::string& key, const std::string& value);

// Removes the first element of `key`. An empty key does nothing.
void removeTag(std::string& text, const std::string& key);

}  // namespace kmx

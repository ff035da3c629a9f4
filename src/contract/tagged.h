// Tagged parameter text: elements <KEY>value</KEY> one after another. Found by plain,
// case-sensitive search for the first occurrence of each marker; no escaping, no nesting rules.
#pragma once

#include <string>
#include <utility>

namespace kmx {

// ("<KEY>", "</KEY>")
std::pair<std::string, std::string> tagMarkers(const std::string& key);

std::string makeTagged(const std::string& key, const std::string& value);

// True and the value when the first open marker is followed by a close marker; false and `value`
// untouched otherwise. A close marker that comes before the open one does not end the value.
bool getTag(const std::string& text, const std::string& key, std::string& value);

// Removes the first element of `key` and appends <key>value</key>. An empty key does nothing.
void setTag(std::string& text, const std::string& key, const std::string& value);

// Removes the first element of `key`: its open marker up to the first close marker behind it.
// An empty key, or an open marker with no close marker behind it, removes nothing.
void removeTag(std::string& text, const std::string& key);

// The grammar has no escape: a value holding '<' or '>' cannot be kept inside a tagged record.
bool isPlainValue(const std::string& value);

// For text whose element is stored into a tagged record, or a record that is read, changed and
// written back: false when the element of `key` cannot be read without guessing (its open or
// close marker present more than once, or alone, or the close before the open, or a value that
// is not plain). True otherwise, with the value when the element is present; `value` untouched
// when neither marker is.
bool getSoleTag(const std::string& text, const std::string& key, std::string& value);

// True when every '<' and '>' of `text` belongs to the markers of an element <KEY>value</KEY>
// whose key holds none of '<', '>', '/' and whose value is plain: text every reader reads alike.
bool isPlainTaggedText(const std::string& text);

}  // namespace kmx

/*
 * Keeps bytes in one vector with offsets marking the unread part: appends grow the end, while
 * skips and tail overwrites only move the read position forward. endPos always equals the vector's
 * size and startPos stays 0. Consumed bytes stay in memory until a compacting skip or clear().
 */
#include "foundation/data.h"

#include <algorithm>
#include <cstring>

namespace kmx {

Data::Data(const void* source, std::size_t count) {
    if (source) append(source, count);
}

unsigned Data::available() const {
    return static_cast<unsigned>(endPos - readPos);
}

const std::uint8_t* Data::data() const {
    return bytes.empty() ? nullptr : bytes.data() + readPos;
}

// Compaction runs even when count is too large and nothing was skipped. With 10 bytes and read
// position 4, skip(3, true) drops 7 and leaves 3 at offset 0.
void Data::skip(unsigned count, bool compact) {
    if (count <= available()) readPos += count;
    if (compact) {
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(readPos));
        startPos = 0;
        readPos = 0;
        endPos = bytes.size();
    }
}

void Data::setAuxCount(int value) {
    auxCount = value;
}
void Data::setTransferCount(int value) {
    transferCount = value;
}
int Data::getTransferCount() const {
    return transferCount;
}
int Data::getAuxCount() const {
    return auxCount;
}

const std::uint8_t* Data::append(const void* source, std::size_t count) {
    if (count > 0) {
        const auto* first = static_cast<const std::uint8_t*>(source);
        bytes.insert(bytes.end(), first, first + count);
        endPos = bytes.size();
    }
    return bytes.data() + endPos;
}

unsigned Data::append(const Data& other) {
    // Copy first: `other` may be this buffer.
    std::vector<std::uint8_t> unread(other.bytes.begin() + other.readPos,
                                     other.bytes.begin() + other.endPos);
    append(unread.data(), unread.size());
    return readOffset();
}

void Data::clear() {
    bytes.clear();
    startPos = readPos = endPos = 0;
    auxCount = transferCount = 0;
}

bool Data::overwriteTail(const void* source, unsigned count) {
    if (count > available()) return false;
    // With 10 bytes, read position 2 and count 3 this becomes 7, so the five unread bytes before
    // the tail are passed over.
    readPos = endPos - count;
    if (count > 0) std::memcpy(bytes.data() + readPos, source, count);
    return true;
}

}  // namespace kmx

// A growable byte block with a read position: received datagrams, bytes to send, binary
// settings values. The unread bytes are always one contiguous block (data(), available()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kmx {

class Data {
public:
    // A copy of `count` bytes, or an empty buffer when `bytes` is null.
    Data(const void* bytes = nullptr, std::size_t count = 0);
    virtual ~Data() = default;

    virtual unsigned available() const;
    // The first unread byte, or null when the buffer holds no bytes at all.
    virtual const std::uint8_t* data() const;
    // Moves past `count` bytes when that many are unread (otherwise stays); with `compact`, drops
    // everything before the read position.
    virtual void skip(unsigned count, bool compact);
    virtual void setAuxCount(int value);
    virtual void setTransferCount(int value);
    virtual int getTransferCount() const;
    virtual int getAuxCount() const;
    // Adds bytes at the end; the read offset stays. Returns the new end.
    virtual const std::uint8_t* append(const void* bytes, std::size_t count);
    // Adds the unread bytes of `other`; returns this buffer's read offset.
    virtual unsigned append(const Data& other);
    virtual void clear();
    // False when fewer than `count` bytes are unread. Otherwise the read position moves to
    // `count` bytes before the end and those bytes are replaced by the caller's.
    virtual bool overwriteTail(const void* bytes, unsigned count);

    unsigned readOffset() const { return static_cast<unsigned>(readPos - startPos); }

private:
    // Positions are offsets into `bytes`, so they survive every reallocation.
    std::size_t readPos = 0;
    std::size_t startPos = 0;
    std::size_t endPos = 0;
    std::vector<std::uint8_t> bytes;
    int auxCount = 0;
    int transferCount = 0;
};

}  // namespace kmx

// Values below HKEY_LOCAL_MACHINE, in the 64-bit view where the library keeps its keys, read and
// written past the library, for setting up a test and for comparing what it left behind.
#pragma once

#include <windows.h>

#include <string>

namespace kmxtest {

// A value as the registry's 8-bit interface reports it (text types pass a conversion, so compare
// two reads, not a read with the bytes written).
struct RawValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::string bytes;
    bool operator==(const RawValue& other) const {
        return exists == other.exists && type == other.type && bytes == other.bytes;
    }
    // The stored text up to its first zero.
    std::string text() const { return bytes.substr(0, bytes.find('\0')); }
};
// `exists` false when the key or the value is missing or cannot be read.
RawValue readRaw(const std::string& key, const std::string& name);
// Creates the key when missing; a failure fails the test.
void writeRaw(const std::string& key, const std::string& name, DWORD type,
              const std::string& bytes);

// A value's bytes as the registry keeps them, through the wide interface: text passes no
// conversion and no terminator is added or taken away, so two values compare byte for byte.
RawValue readStored(const std::string& key, const std::string& name);
void writeStored(const std::string& key, const std::string& name, DWORD type,
                 const std::string& bytes);
// `text` (7-bit) as the wide interface stores it, without a terminator.
std::string wideBytes(const std::string& text);

}  // namespace kmxtest

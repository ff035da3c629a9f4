// How each export of the library is called: the rows of the library's export table.
#pragma once

#include <string>

namespace kmxcall {

enum class Shape {
    None,         // int f()
    Params,       // int f(const char* params)
    ParamsText,   // int f(const char* params, char* buffer, uint32 size, uint32* length)
    ParamsBytes,  // the same, the buffer holding bytes
    Text,         // int f(char* buffer, uint32 size, uint32* length)
};

struct Signature {
    const char* name;
    Shape shape;
    int ordinal;
};

// The row for `name` (exact, case-sensitive), or null.
const Signature* findSignature(const std::string& name);

// All rows, alphabetically, ended by a row with a null name.
const Signature* allSignatures();

}  // namespace kmxcall

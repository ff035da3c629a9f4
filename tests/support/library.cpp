/*
 * Loads the library under test and calls its output exports with a guarded buffer. Both callOut
 * overloads adapt their signature to capture, which makes the call and judges what it left in the
 * buffer.
 */
#include "support/library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/paths.h"

namespace kmxtest {

LoadedLibrary::LoadedLibrary(const std::string& path, bool initialize)
    : module_(::LoadLibraryA((path.empty() ? libraryPath() : path).c_str())) {
    EXPECT_TRUE(module_) << "cannot load " << path << ": " << ::GetLastError();
    if (module_ && initialize) {
        EXPECT_EQ(0, get<int(__cdecl*)()>("Initialize")());
    }
}

LoadedLibrary::~LoadedLibrary() {
    // Runs even when the constructor was told not to call Initialize. The module is still mapped
    // here, since members are destroyed after this body.
    if (module_) get<int(__cdecl*)()>("Uninitialize")();
}

namespace {

template <class Call>
TextResult capture(Call&& call, std::uint32_t size) {
    constexpr std::size_t kGuard = 32;
    // The fill is neither zero nor text, so untouched bytes show up in both checks below.
    std::vector<unsigned char> buffer(size + kGuard, 0xBD);
    // An export that leaves the length alone returns this value.
    std::uint32_t length = 0xDEADBEEF;
    TextResult r{};
    r.result = call(buffer.data(), &length);
    r.length = length;
    const char* text = reinterpret_cast<const char*>(buffer.data());
    // strnlen stops at `size`, so unterminated text does not run into the guard.
    r.text.assign(text, strnlen(text, size));
    r.bufferZeroed =
        std::all_of(buffer.begin(), buffer.begin() + size, [](unsigned char c) { return c == 0; });
    r.guardIntact =
        std::all_of(buffer.begin() + size, buffer.end(), [](unsigned char c) { return c == 0xBD; });
    return r;
}

}  // namespace

TextResult callOut(ParamsOutFn fn, const char* params, std::uint32_t size) {
    return capture(
        [&](void* buffer, std::uint32_t* length) { return fn(params, buffer, size, length); },
        size);
}

TextResult callOut(OutFn fn, std::uint32_t size) {
    return capture([&](void* buffer, std::uint32_t* length) { return fn(buffer, size, length); },
                   size);
}

}  // namespace kmxtest

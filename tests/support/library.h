// The shipped library loaded as an installer loads it, Initialize called.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "foundation/proc_address.h"
#include "foundation/unique.h"

namespace kmxtest {

using ParamsFn = int(__cdecl*)(const char*);
using ParamsOutFn = int(__cdecl*)(const char*, void*, std::uint32_t, std::uint32_t*);
using OutFn = int(__cdecl*)(void*, std::uint32_t, std::uint32_t*);

class LoadedLibrary {
public:
    // Loads `path` (the built library by default) and, unless told not to, calls Initialize.
    explicit LoadedLibrary(const std::string& path = "", bool initialize = true);
    ~LoadedLibrary();

    template <class Fn>
    Fn get(const char* name) const {
        return kmx::findProc<Fn>(module_.get(), name);
    }
    ParamsFn params(const char* name) const { return get<ParamsFn>(name); }
    ParamsOutFn paramsOut(const char* name) const { return get<ParamsOutFn>(name); }
    HMODULE module() const { return module_.get(); }

private:
    kmx::UniqueModule module_;
};

// The text an output export wrote, with its result and length; the buffer has guard bytes past
// `size` that must stay untouched.
struct TextResult {
    int result;
    std::uint32_t length;
    std::string text;   // up to the first zero within `size`
    bool bufferZeroed;  // every byte within `size` is zero
    bool guardIntact;
};
TextResult callOut(ParamsOutFn fn, const char* params, std::uint32_t size);
TextResult callOut(OutFn fn, std::uint32_t size);

}  // namespace kmxtest

#include "library_call.h"

#include "buffer_call.h"
#include "wide_or_ansi.h"

#include "foundation/proc_address.h"
#include "foundation/unique.h"
#include "windows/failure_code.h"

#include <cstdint>

namespace kmxmsi {

namespace {

using NoArgs = int(__cdecl*)();
using ParamsOnly = int(__cdecl*)(const char*);
using ParamsOut = int(__cdecl*)(const char*, char*, std::uint32_t, std::uint32_t*);
using TextOnly = int(__cdecl*)(char*, std::uint32_t, std::uint32_t*);

}  // namespace

CallResult callExport(const std::wstring& libraryPath, const char* exportName, Shape shape,
                      const std::string& params) {
    CallResult result;
    kmx::UniqueModule library(withPath(
        libraryPath,
        [](const wchar_t* path) {
            return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        },
        [](const char* path) {
            return ::LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }));
    if (!library) {
        result.code = kmx::failureCodeOf(::GetLastError());
        result.failure = L"cannot load the library " + libraryPath;
        return result;
    }
    const auto initialize = kmx::findProc<NoArgs>(library.get(), "Initialize");
    const auto uninitialize = kmx::findProc<NoArgs>(library.get(), "Uninitialize");
    const FARPROC entry = ::GetProcAddress(library.get(), exportName);
    if (!initialize || !uninitialize || !entry) {
        result.code = ERROR_PROC_NOT_FOUND;
        result.failure = L"the library lacks Initialize, Uninitialize or the export";
        return result;
    }
    const int initialized = initialize();
    if (initialized != 0) {
        result.code = initialized;
        result.failure = L"Initialize answered " + std::to_wstring(initialized);
        return result;
    }
    switch (shape) {
    case Shape::None:
        result.code = kmx::procAs<NoArgs>(entry)();
        break;
    case Shape::Params:
        result.code = kmx::procAs<ParamsOnly>(entry)(params.c_str());
        break;
    case Shape::ParamsText:
    case Shape::ParamsBytes:
        result.code = callWithBuffer(
            [&](char* b, std::uint32_t s, std::uint32_t* l) {
                return kmx::procAs<ParamsOut>(entry)(params.c_str(), b, s, l);
            },
            result.output);
        // Text comes with its terminating zero; bytes are counted as they are.
        if (shape == Shape::ParamsText && !result.output.empty() && result.output.back() == '\0')
            result.output.pop_back();
        break;
    case Shape::Text:
        result.code = callWithBuffer(kmx::procAs<TextOnly>(entry), result.output);
        if (!result.output.empty() && result.output.back() == '\0') result.output.pop_back();
        break;
    }
    uninitialize();
    return result;
}

}  // namespace kmxmsi

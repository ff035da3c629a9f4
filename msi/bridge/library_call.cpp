/*
 * Makes one complete call within the lifetime of a loaded module. The three entry points are
 * looked up before any of them runs, so a library lacking one is never initialized. Early returns
 * carry a failure text; once the export is called that text stays empty, which lets runAction tell
 * the export's own 126 from a failed load.
 */
#include "library_call.h"

#include "action_text.h"
#include "buffer_call.h"
#include "wide_or_ansi.h"

#include "foundation/proc_address.h"
#include "foundation/unique.h"
#include "windows/failure_code.h"

#include <cstdint>

namespace kmxmsi {

CallResult callExport(const std::wstring& libraryPath, const char* exportName, Shape shape,
                      const std::string& params) {
    CallResult result;
    // Holds the module until the function returns; the pointers found below are valid only while
    // it is loaded.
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
    const auto initialize = kmx::findProc<kmx::NoArgsExport>(library.get(), "Initialize");
    const auto uninitialize = kmx::findProc<kmx::NoArgsExport>(library.get(), "Uninitialize");
    const FARPROC entry = ::GetProcAddress(library.get(), exportName);
    if (!initialize || !uninitialize || !entry) {
        result.code = ERROR_PROC_NOT_FOUND;
        result.failure = L"the library lacks Initialize, Uninitialize or the export";
        return result;
    }
    const int initialized = initialize();
    // A failed Initialize is not paired with Uninitialize, and its code becomes the result.
    if (initialized != 0) {
        result.code = initialized;
        result.failure = L"Initialize answered " + decimalText(initialized);
        return result;
    }
    result.code = callForAnswer(entry, shape, params.c_str(), result.output);
    // Text comes with its terminating zero; bytes are counted as they are.
    if (shape != Shape::ParamsBytes && !result.output.empty() && result.output.back() == '\0')
        result.output.pop_back();
    // Has to run before the return unloads the module; its answer is ignored, so the export's code
    // stands.
    uninitialize();
    return result;
}

}  // namespace kmxmsi

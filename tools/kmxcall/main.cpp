// kmxcall: tries one export of the library the way an installer would call it. Loads the
// library, calls Initialize, the named export with the given tagged text (and an output buffer
// of the chosen size), prints every return code with its name and meaning and any output, then
// calls Uninitialize.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/export_shapes.h"
#include "contract/return_codes.h"
#include "foundation/exception.h"
#include "foundation/library_load.h"
#include "foundation/unique.h"

using kmx::ExportRow;
using kmx::ExportShape;

namespace {

// Runs one export of the library between Initialize and Uninitialize and reports every answer on
// standard output, with complaints on standard error. The arguments fill one Options, which main
// checks and hands to each call. A path to the library and a row of the export table are settled
// first, so mistakes there end the run before any export is called. The row's shape decides how
// the export is called and whether its buffer is printed. The exit status is 0 only if the call
// under test returned 0.
constexpr int kExitFailedCall = 1;
constexpr int kExitUsage = 2;
// Also the exit status when the library loads but lacks the requested export.
constexpr int kExitNoLibrary = 3;
constexpr std::uint32_t kDefaultSize = 1024;
// 16u << 20 is 16777216 bytes, so adding kGuardBytes to a permitted size cannot overflow 32 bits.
constexpr std::uint32_t kMaxSize = 16u << 20;
// Bytes past the caller's size that the library must never touch.
constexpr std::size_t kGuardBytes = 64;
// Must not be zero: a string terminator written one byte too far would otherwise match the guard
// and go unnoticed.
constexpr unsigned char kGuard = 0xBD;

struct Options {
    std::string dll;
    std::uint32_t size = kDefaultSize;
    bool initialize = true;
    bool nullParams = false;
    bool list = false;
    bool codes = false;
    std::string exportName;
    // Stays empty when PARAMS is omitted, so the export then gets a pointer to "" and not null;
    // only nullParams yields null.
    std::string params;
    // Tells an empty PARAMS from a missing one, so that a further argument after "" is refused and
    // does not replace it.
    bool haveParams = false;
};

void usage() {
    std::fprintf(stderr,
                 "usage: kmxcall [--dll PATH] [--size N] [--no-init] [--null] [EXPORT [PARAMS]]\n"
                 "       kmxcall --list | --codes\n"
                 "  EXPORT     an export of the library; without it only Initialize and\n"
                 "             Uninitialize are called\n"
                 "  PARAMS     tagged parameter text, e.g. \"<PORTNAME>USB001</PORTNAME>\"\n"
                 "  --dll      the library to load (default: " KMX_DLL_FILE
                 " beside kmxcall)\n"
                 "  --size     output buffer size in bytes for the buffer exports (default %u)\n"
                 "  --no-init  do not call Initialize first\n"
                 "  --null     pass a null pointer instead of PARAMS\n"
                 "  --list     list the exports with their ordinals\n"
                 "  --codes    list every code with who answers it, its Windows name, its name in\n"
                 "             the NSIS kit and its meaning\n",
                 kDefaultSize);
}

// Leaves size untouched on failure. A number too large for strtoul comes back as ULONG_MAX, which
// the upper limit rejects.
bool parseSize(const char* text, std::uint32_t& size) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    // Empty text needs its own test, because end then points at its terminator and looks like a
    // full parse. "12k" fails since end stops at the k.
    if (!*text || *end || value > kMaxSize) return false;
    size = static_cast<std::uint32_t>(value);
    return true;
}

bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that lacks its value as the last argument skips this branch and is reported
        // further down as unknown.
        if (arg == "--dll" && i + 1 < argc) {
            options.dll = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (!parseSize(argv[++i], options.size)) {
                std::fprintf(stderr, "kmxcall: --size takes a number from 0 to %u\n", kMaxSize);
                return false;
            }
        } else if (arg == "--no-init") {
            options.initialize = false;
        } else if (arg == "--null") {
            options.nullParams = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--codes") {
            options.codes = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            // Only a double dash marks an option, so "-x" counts as EXPORT or PARAMS, while a
            // PARAMS text starting with "--" is refused.
            std::fprintf(stderr, "kmxcall: unknown option %s\n", arg.c_str());
            return false;
        } else if (options.exportName.empty()) {
            options.exportName = arg;
        } else if (!options.haveParams) {
            options.params = arg;
            options.haveParams = true;
        } else {
            std::fprintf(stderr, "kmxcall: too many arguments\n");
            return false;
        }
    }
    return true;
}

// Keeps the last slash when cutting: "C:\tools\kmxcall.exe" has it at index 8, so the first 9
// characters, "C:\tools\", go before fileName. If the program's path cannot be read, n is 0 and
// the bare fileName comes back, which main refuses to load.
std::string besideThisProgram(const char* fileName) {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    std::size_t slash = dir.find_last_of("\\/");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    return dir + fileName;
}

void printResult(const char* name, int code) {
    // Codes outside the contract's table fall back to the system's own message text.
    if (const kmx::ReturnCodeInfo* info = kmx::describeReturnCode(code))
        std::printf("%s -> %d %s: %s\n", name, code, info->name, info->meaning);
    else
        std::printf("%s -> %d: %s\n", name, code, kmx::systemErrorText(code).c_str());
}

// The answer in the buffer: bytes as hex, text up to its zero.
void printAnswer(ExportShape shape, const std::vector<unsigned char>& buffer, std::uint32_t size,
                 std::uint32_t length) {
    // The reported length can exceed the buffer, as when the library states the size it needs.
    // With size 16 and length 40, 16 bytes are shown.
    std::uint32_t shown = length < size ? length : size;
    if (shape == ExportShape::ParamsBytes) {
        std::printf("  output:");
        for (std::uint32_t i = 0; i < shown; ++i) std::printf(" %02x", buffer[i]);
        std::printf("\n");
    } else {
        // Bounded by size, not by the reported length, so text that fills the buffer without a
        // terminator stops before the guard bytes.
        std::size_t n = strnlen(reinterpret_cast<const char*>(buffer.data()), size);
        std::printf("  output: %.*s\n", static_cast<int>(n),
                    reinterpret_cast<const char*>(buffer.data()));
    }
}

// What a buffer export reported: its length (for 122, the size it needs); its answer only for 0,
// since the buffer holds none otherwise; and whether it kept to the buffer.
void printOutput(ExportShape shape, int code, const std::vector<unsigned char>& buffer,
                 std::uint32_t size, std::uint32_t length) {
    std::printf("  length: %u\n", length);
    if (code == 0) printAnswer(shape, buffer, size, length);
    // The guard starts right after the caller's size; one changed byte is enough for the warning,
    // which is given once.
    for (std::size_t i = size; i < buffer.size(); ++i) {
        if (buffer[i] != kGuard) {
            std::printf("  WARNING: the library wrote past the %u-byte buffer\n", size);
            break;
        }
    }
}

// Gives every call a fresh buffer, so nothing from Initialize can show up as the tested export's
// output. With size 16 the vector holds 80 bytes: 16 zeros, then 64 guard bytes, and the library
// is told only of the 16.
int callExport(FARPROC address, const ExportRow& row, const Options& options) {
    const char* params = options.nullParams ? nullptr : options.params.c_str();
    std::vector<unsigned char> buffer(options.size + kGuardBytes, kGuard);
    std::fill(buffer.begin(), buffer.begin() + options.size, 0);
    // Starts at 0, so an export that never sets it is reported with length 0.
    std::uint32_t length = 0;
    const int code = kmx::callInShape(address, row.shape, params, buffer.data(), options.size,
                                      &length);
    printResult(row.name, code);
    if (kmx::answersBuffer(row.shape)) printOutput(row.shape, code, buffer, options.size, length);
    return code;
}

void listExports() {
    for (const ExportRow& row : kmx::kExportRows) std::printf("  %2d  %s\n", row.ordinal, row.name);
}

const char* answeredBy(kmx::CodeSource source) {
    switch (source) {
        case kmx::CodeSource::Export:
            return "export";
        case kmx::CodeSource::KitLoad:
            return "kit";
        case kmx::CodeSource::Bridge:
            return "bridge";
    }
    // Reached only by a value outside the listed sources; a new CodeSource needs its own case
    // above or it is listed as "?".
    return "?";
}

// One row per code: "  1359  export  ERROR_INTERNAL_ERROR  KMX_ERROR_NOT_INITIALIZED  meaning".
void listCodes() {
    for (const kmx::ReturnCodeInfo& row : kmx::allReturnCodes())
        std::printf("%6d  %-6s  %-29s  %-36s  %s\n", row.code, answeredBy(row.source), row.name,
                    row.kitName, row.meaning);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        usage();
        return kExitUsage;
    }
    if (options.list) {
        listExports();
        return 0;
    }
    if (options.codes) {
        listCodes();
        return 0;
    }
    const ExportRow* signature = nullptr;
    if (!options.exportName.empty()) {
        // Looked up before loading, so a mistyped name is a usage error even if the library is
        // absent.
        signature = kmx::findExport(options.exportName.c_str());
        if (!signature) {
            std::fprintf(stderr, "kmxcall: no export named '%s'; --list shows them\n",
                         options.exportName.c_str());
            return kExitUsage;
        }
    }
    std::string dll = options.dll.empty() ? besideThisProgram(KMX_DLL_FILE) : options.dll;
    // By full path only: a bare name would be searched for (this program's folder, the current
    // directory, PATH), and what loads might not be the library meant. A relative path is made
    // full against the current directory here, where it can be seen.
    if (dll.find_first_of("\\/:") == std::string::npos) {
        std::fprintf(stderr,
                     "kmxcall: --dll %s is a bare name, which Windows would search for; give a "
                     "path (.\\%s for the current directory)\n",
                     dll.c_str(), dll.c_str());
        return kExitUsage;
    }
    if (!kmx::isFullPath(dll)) {
        char full[MAX_PATH + 1] = {};
        const DWORD n = ::GetFullPathNameA(dll.c_str(), MAX_PATH, full, nullptr);
        // A result of MAX_PATH or more means the buffer was too small and n is the size needed,
        // not a length to copy. The path then stays as given.
        if (n > 0 && n < MAX_PATH) dll.assign(full, n);
    }
    // Must outlive every call below, since the addresses from GetProcAddress hold only while the
    // module is loaded.
    kmx::UniqueModule library(kmx::loadLibraryAt(dll));
    if (!library) {
        // Read before anything is printed, because later calls may overwrite the thread's last
        // error.
        const int error = static_cast<int>(::GetLastError());
        std::fprintf(stderr, "kmxcall: cannot load %s: %d %s\n", dll.c_str(), error,
                     kmx::systemErrorText(error).c_str());
        return kExitNoLibrary;
    }
    FARPROC target = nullptr;
    if (signature) {
        // Resolved before Initialize runs, so a missing export ends the run with nothing to undo.
        target = ::GetProcAddress(library.get(), signature->name);
        if (!target) {
            std::fprintf(stderr, "kmxcall: %s does not export %s\n", dll.c_str(), signature->name);
            return kExitNoLibrary;
        }
    }
    const ExportRow* initialize = kmx::findExport("Initialize");
    const ExportRow* uninitialize = kmx::findExport("Uninitialize");
    // True when no export is named or the named one is itself half of the pair. Each half is then
    // called once, and Initialize runs even with --no-init.
    const bool bracketOnly = !signature || signature == initialize || signature == uninitialize;

    int result = 0;
    if (options.initialize || bracketOnly)
        result = callExport(::GetProcAddress(library.get(), "Initialize"), *initialize, options);
    // Replaces Initialize's code: a failed Initialize is printed but does not stop the export,
    // whose own code decides the exit status.
    if (!bracketOnly) result = callExport(target, *signature, options);
    int closing =
        callExport(::GetProcAddress(library.get(), "Uninitialize"), *uninitialize, options);
    // Uninitialize counts only when the pair itself is tested, and the first failure wins. After a
    // named export returning 0, a failing Uninitialize is printed but the exit status stays 0.
    if (bracketOnly && result == 0) result = closing;
    // Pushes the results out while the library is still loaded, before leaving main destroys its
    // holder.
    std::fflush(stdout);
    return result == 0 ? 0 : kExitFailedCall;
}

/*
 * Walks the PE headers of a module mapped into this process to list or patch its named exports.
 * Listing and patching take the same path, from the DOS header through the NT headers to the
 * export directory, whose name and ordinal arrays run in parallel. The export check then compares
 * such a list with what GetProcAddress answers. The headers are read in their 32-bit form, so the
 * module must be a 32-bit image.
 */
#include "support/export_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace kmxtest {

namespace {

template <class T>
const T* at(HMODULE module, DWORD rva) {
    // A module handle is the base address of the mapped image, so an RVA is a plain offset from
    // it. This does not hold for a file read raw from disk.
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
}

}  // namespace

std::vector<DirectoryExport> namedExports(HMODULE module) {
    const auto* dos = at<IMAGE_DOS_HEADER>(module, 0);
    const auto* nt = at<IMAGE_NT_HEADERS32>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<DirectoryExport> named;
    // Zero means no export directory; going on would take the DOS header for one.
    if (entry.VirtualAddress == 0) return named;
    const auto* exports = at<IMAGE_EXPORT_DIRECTORY>(module, entry.VirtualAddress);
    const DWORD* names = at<DWORD>(module, exports->AddressOfNames);
    const WORD* ordinals = at<WORD>(module, exports->AddressOfNameOrdinals);
    // The ordinal array holds indexes into the function table, so Base is added: index 4 with Base
    // 1 is ordinal 5.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        named.push_back({at<char>(module, names[i]), ordinals[i] + exports->Base});
    return named;
}

bool replaceExport(HMODULE module, const char* name, const void* function) {
    const auto* dos = at<IMAGE_DOS_HEADER>(module, 0);
    const auto* nt = at<IMAGE_NT_HEADERS32>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0) return false;
    const auto* exports = at<IMAGE_EXPORT_DIRECTORY>(module, entry.VirtualAddress);
    const DWORD* names = at<DWORD>(module, exports->AddressOfNames);
    const WORD* ordinals = at<WORD>(module, exports->AddressOfNameOrdinals);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        if (std::strcmp(at<char>(module, names[i]), name) != 0) continue;
        // The position of a name is not that of its function: ordinals[i] gives the function's
        // index, here without Base.
        auto* slot = const_cast<DWORD*>(at<DWORD>(module, exports->AddressOfFunctions)) +
                     ordinals[i];
        DWORD was = 0;
        // The table can lie in read-only memory, where the write below would fault; the old
        // protection is put back afterwards.
        if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return false;
        // An address relative to the module's base: the sum wraps in a 32-bit process.
        *slot = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(function) -
                                   reinterpret_cast<std::uintptr_t>(module));
        ::VirtualProtect(slot, sizeof *slot, was, &was);
        return true;
    }
    return false;
}

void expectExportRow(HMODULE module, const std::vector<DirectoryExport>& directory,
                     const char* name, int ordinal) {
    std::vector<unsigned> listedAt;
    for (const DirectoryExport& entry : directory)
        if (entry.name == name) listedAt.push_back(entry.ordinal);
    const FARPROC byName = ::GetProcAddress(module, name);
    const FARPROC byOrdinal = ::GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    // Comparing whole lists catches a missing name, a name listed twice and a wrong ordinal alike.
    EXPECT_EQ(std::vector<unsigned>{static_cast<unsigned>(ordinal)}, listedAt) << name;
    // Two failed lookups would compare equal below, so null is ruled out first.
    EXPECT_NE(nullptr, byName) << name;
    EXPECT_EQ(byName, byOrdinal) << name;
}

}  // namespace kmxtest

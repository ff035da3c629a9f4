// What a loaded module's own export directory lists: read from its PE headers, not asked of the
// loader, so that a name the loader would find some other way cannot hide a missing entry.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kmxtest {

struct DirectoryExport {
    std::string name;
    unsigned ordinal;
};

// The named exports of `module`, in the directory's own order (the loader searches the names
// by bisection, so a correct directory lists them alphabetically).
std::vector<DirectoryExport> namedExports(HMODULE module);

// Test expectations for one row of the export table: `directory` (the module's namedExports)
// lists `name` once, at `ordinal`, and the loader finds the same function by name and by ordinal.
void expectExportRow(HMODULE module, const std::vector<DirectoryExport>& directory,
                     const char* name, int ordinal);

// Points the export `name` of the loaded `module` at `function` for the rest of the process: a
// lookup by name (GetProcAddress) made afterwards finds `function`. For a platform library whose
// function must answer as another Windows version's does. False when the directory lacks `name`.
bool replaceExport(HMODULE module, const char* name, const void* function);

}  // namespace kmxtest

// A file put into the system folder for a scope: the library loads system libraries, and a
// client library no copy beside it offers, from there by full path, so a test double must lie
// there. Every test program of a prefix shares that folder, so one such file of a name is placed
// at a time (a named mutex, held for the scope), and what was there before is put back.
#pragma once

#include <windows.h>

#include <string>

#include "foundation/unique.h"

namespace kmxtest {

// The system folder as this process sees it (GetSystemDirectory), with a trailing backslash.
std::string systemFolder();

class SystemFolderFile {
public:
    // Copies `from` to the system folder as `name`; a failed copy fails the current test.
    SystemFolderFile(const std::string& from, const std::string& name);
    ~SystemFolderFile();
    SystemFolderFile(const SystemFolderFile&) = delete;
    SystemFolderFile& operator=(const SystemFolderFile&) = delete;
    const std::string& path() const { return path_; }

private:
    kmx::UniqueHandle turn_;  // the named mutex, owned for the scope
    std::string path_;
    std::string saved_;  // what was there before, moved aside; empty when nothing was
};

}  // namespace kmxtest

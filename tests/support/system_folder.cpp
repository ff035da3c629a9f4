/*
 * Lends one path in the system folder to one holder at a time. The constructor waits for a mutex
 * derived from the file name, moves an existing file aside and copies the new one in. The
 * destructor undoes this in reverse and releases the mutex last, so that a waiting holder does not
 * start midway.
 */
#include "support/system_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kmxtest {

std::string systemFolder() {
    char folder[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryA(folder, MAX_PATH);
    std::string path(folder, n);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

namespace {

// Spellings that differ only in case must share one mutex, and a backslash would be read as a
// namespace separator: "Sub\A.DLL" gives "kmxtest.systemfolder.sub_a.dll".
std::string mutexNameFor(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c == '\\' ? '_' : static_cast<char>(::tolower(c)); });
    return "kmxtest.systemfolder." + name;
}

}  // namespace

SystemFolderFile::SystemFolderFile(const std::string& from, const std::string& name)
    : turn_(::CreateMutexA(nullptr, FALSE, mutexNameFor(name).c_str())),
      path_(systemFolder() + name) {
    if (turn_) {
        const DWORD waited = ::WaitForSingleObject(turn_.get(), INFINITE);
        // An abandoned mutex is owned as well: its last holder ended without releasing it.
        EXPECT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) << waited;
    }
    if (::GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES) {
        saved_ = path_ + ".kmxtest-saved";
        ::DeleteFileA(saved_.c_str());  // left by a run that died
        EXPECT_TRUE(::MoveFileA(path_.c_str(), saved_.c_str())) << path_ << ": " << ::GetLastError();
    }
    EXPECT_TRUE(::CopyFileA(from.c_str(), path_.c_str(), FALSE))
        << from << " -> " << path_ << ": " << ::GetLastError();
}

SystemFolderFile::~SystemFolderFile() {
    ::DeleteFileA(path_.c_str());
    // The copy had to go first, since MoveFileA does not replace an existing file.
    if (!saved_.empty()) ::MoveFileA(saved_.c_str(), path_.c_str());
    if (turn_) ::ReleaseMutex(turn_.get());
}

}  // namespace kmxtest

#include "private_folder.h"

#include "contract/return_codes.h"
#include "foundation/unique.h"

#include <cstdio>

namespace kmxmsi {

namespace {

// The failed call's error, never 0: a failure must not read as success.
DWORD lastFailure() {
    return static_cast<DWORD>(kmx::failureCodeOf(::GetLastError()));
}

}  // namespace

PrivateFolder::~PrivateFolder() {
    for (const std::string& file : files_) ::DeleteFileA(file.c_str());
    if (!path_.empty()) ::RemoveDirectoryA(path_.c_str());
}

DWORD PrivateFolder::create() {
    char temp[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n > MAX_PATH) return n == 0 ? lastFailure() : ERROR_BUFFER_OVERFLOW;
    // Process, time and a counter: two actions, in one process or in two, never share a folder.
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "kmxmsi-%lx-%lx-%lx",
                      static_cast<unsigned long>(::GetCurrentProcessId()),
                      static_cast<unsigned long>(::GetTickCount()),
                      static_cast<unsigned long>(::InterlockedIncrement(&counter)));
        const std::string candidate = std::string(temp) + name;
        if (::CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return 0;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return lastFailure();
    }
    return ERROR_ALREADY_EXISTS;
}

DWORD PrivateFolder::write(const std::string& name, const void* bytes, DWORD size) {
    const std::string file = path_ + '\\' + name;
    kmx::UniqueFile out(::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return lastFailure();
    files_.push_back(file);
    DWORD written = 0;
    if (!::WriteFile(out.get(), bytes, size, &written, nullptr)) return lastFailure();
    return written == size ? 0 : ERROR_WRITE_FAULT;
}

}  // namespace kmxmsi

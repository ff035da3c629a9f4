#include "journal.h"

#include <windows.h>

#include "owners.h"

namespace kmxsim {

namespace {

std::string journalPath(const char* variable) {
    char path[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableA(variable, path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

}  // namespace

void journalLine(const std::string& line) {
    appendJournalLine("KMX_SIM_JOURNAL", line);
}

void appendJournalLine(const char* variable, const std::string& line) {
    const std::string path = journalPath(variable);  // read per line: tests switch journals
    if (path.empty()) return;
    // Open, append, close for every line, under a lock named after the file: threads of one
    // process and several processes may write the same journal.
    std::string lockName = "kmxsim-journal-" + path;
    for (char& c : lockName)
        if (c == '\\') c = '/';
    kmxsim::OwnedHandle lock(::CreateMutexA(nullptr, FALSE, lockName.c_str()));
    if (lock) ::WaitForSingleObject(lock.get(), INFINITE);
    {
        kmxsim::OwnedHandle file(::CreateFileA(path.c_str(), FILE_APPEND_DATA,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        const std::string text = line + "\n";
        DWORD written = 0;
        if (file)
            ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                        nullptr);
    }
    if (lock) ::ReleaseMutex(lock.get());
}

}  // namespace kmxsim

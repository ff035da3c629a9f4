#include "private_folder.h"

#include "contract/return_codes.h"
#include "foundation/number_text.h"
#include "foundation/proc_address.h"
#include "foundation/unique.h"

#include <sddl.h>

namespace kmxmsi {

namespace {

// The failed call's error, never 0: a failure must not read as success.
DWORD lastFailure() {
    return static_cast<DWORD>(kmx::failureCodeOf(::GetLastError()));
}

// The account the action runs as: the thread's when it impersonates, else the process's.
std::string accountSidText(HMODULE advapi) {
    using SidToText = BOOL(WINAPI*)(PSID, LPSTR*);
    const auto sidToText = kmx::findProc<SidToText>(advapi, "ConvertSidToStringSidA");
    kmx::UniqueHandle token;
    if (!sidToText ||
        (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.receive()) &&
         !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.receive())))
        return std::string();
    DWORD needed = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    std::vector<BYTE> user(needed);
    LPSTR text = nullptr;
    if (needed == 0 ||
        !::GetTokenInformation(token.get(), TokenUser, user.data(), needed, &needed) ||
        !sidToText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text))
        return std::string();
    const kmx::UniqueLocal owned(text);
    return text;
}

}  // namespace

// A deferred action runs as the system, and the library it loads from here looks for its
// client library beside itself: a folder any account could write into would let that account
// put its own library into the system's process. So the folder's list grants the system, the
// administrators and the action's own account alone, and takes nothing from the temp folder
// above it. The 9x family has no access lists (nor the functions that build one).
DWORD PrivateFolder::createRestricted(const std::string& folder) {
    const HMODULE advapi = ::GetModuleHandleA("advapi32.dll");
    using TextToDescriptor = BOOL(WINAPI*)(LPCSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
    const auto textToDescriptor = advapi ? kmx::findProc<TextToDescriptor>(
        advapi, "ConvertStringSecurityDescriptorToSecurityDescriptorA") : nullptr;
    if (!textToDescriptor)
        return ::CreateDirectoryA(folder.c_str(), nullptr) ? 0 : ::GetLastError();
    const std::string account = accountSidText(advapi);
    if (account.empty()) return lastFailure();
    const std::string sddl = accessListFor(account);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!textToDescriptor(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return lastFailure();
    const kmx::UniqueLocal owned(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    return ::CreateDirectoryA(folder.c_str(), &attributes) ? 0 : ::GetLastError();
}

std::string PrivateFolder::accessListFor(const std::string& accountSid) {
    // Protected (P): nothing inherited; full access, passed on to the files, for three accounts.
    return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + accountSid + ")";
}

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
        const std::string candidate =
            std::string(temp) + "kmxmsi-" + kmx::hex(::GetCurrentProcessId()) + '-' +
            kmx::hex(::GetTickCount()) + '-' + kmx::hex(::InterlockedIncrement(&counter));
        const DWORD error = createRestricted(candidate);
        if (error == 0) {
            path_ = candidate;
            return 0;
        }
        if (error != ERROR_ALREADY_EXISTS)
            return static_cast<DWORD>(kmx::failureCodeOf(error));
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

#include "private_folder.h"

#include "contract/return_codes.h"
#include "foundation/proc_address.h"
#include "foundation/unique.h"

#include <sddl.h>

#include <cwchar>

namespace kmxmsi {

namespace {

// The failed call's error, never 0: a failure must not read as success.
DWORD lastFailure() {
    return static_cast<DWORD>(kmx::failureCodeOf(::GetLastError()));
}

// The account the action runs as: the thread's when it impersonates, else the process's.
std::wstring accountSidText(HMODULE advapi) {
    using SidToText = BOOL(WINAPI*)(PSID, LPWSTR*);
    const auto sidToText = kmx::findProc<SidToText>(advapi, "ConvertSidToStringSidW");
    kmx::UniqueHandle token;
    if (!sidToText ||
        (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.receive()) &&
         !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.receive())))
        return std::wstring();
    DWORD needed = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    std::vector<BYTE> user(needed);
    LPWSTR text = nullptr;
    if (needed == 0 ||
        !::GetTokenInformation(token.get(), TokenUser, user.data(), needed, &needed) ||
        !sidToText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text))
        return std::wstring();
    const kmx::UniqueLocal owned(text);
    return text;
}

}  // namespace

// A deferred action runs as the system, and the library it loads from here looks for its
// client library beside itself: a folder any account could write into would let that account
// put its own library into the system's process. So the folder's list grants the system, the
// administrators and the action's own account alone, and takes nothing from the temp folder
// above it. The 9x family has no access lists (nor the functions that build one).
DWORD PrivateFolder::createRestricted(const std::wstring& folder) {
    const HMODULE advapi = ::GetModuleHandleA("advapi32.dll");
    using TextToDescriptor = BOOL(WINAPI*)(LPCWSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
    const auto textToDescriptor = advapi ? kmx::findProc<TextToDescriptor>(
        advapi, "ConvertStringSecurityDescriptorToSecurityDescriptorW") : nullptr;
    if (!textToDescriptor)
        return ::CreateDirectoryW(folder.c_str(), nullptr) ? 0 : ::GetLastError();
    const std::wstring account = accountSidText(advapi);
    if (account.empty()) return lastFailure();
    const std::wstring sddl = accessListFor(account);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!textToDescriptor(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return lastFailure();
    const kmx::UniqueLocal owned(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    return ::CreateDirectoryW(folder.c_str(), &attributes) ? 0 : ::GetLastError();
}

std::wstring PrivateFolder::accessListFor(const std::wstring& accountSid) {
    // Protected (P): nothing inherited; full access, passed on to the files, for three accounts.
    return L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + accountSid + L")";
}

PrivateFolder::~PrivateFolder() {
    for (const std::wstring& file : files_) ::DeleteFileW(file.c_str());
    if (!path_.empty()) ::RemoveDirectoryW(path_.c_str());
}

DWORD PrivateFolder::create() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n > MAX_PATH) return n == 0 ? lastFailure() : ERROR_BUFFER_OVERFLOW;
    // Process, time and a counter: two actions, in one process or in two, never share a folder.
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[64];
        std::swprintf(name, sizeof name / sizeof name[0], L"kmxmsi-%lx-%lx-%lx",
                      static_cast<unsigned long>(::GetCurrentProcessId()),
                      static_cast<unsigned long>(::GetTickCount()),
                      static_cast<unsigned long>(::InterlockedIncrement(&counter)));
        const std::wstring candidate = std::wstring(temp) + name;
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

DWORD PrivateFolder::write(const std::wstring& name, const void* bytes, DWORD size) {
    const std::wstring file = path_ + L'\\' + name;
    kmx::UniqueFile out(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return lastFailure();
    files_.push_back(file);
    DWORD written = 0;
    if (!::WriteFile(out.get(), bytes, size, &written, nullptr)) return lastFailure();
    return written == size ? 0 : ERROR_WRITE_FAULT;
}

}  // namespace kmxmsi

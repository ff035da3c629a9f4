#include "private_folder.h"

#include "wide_or_ansi.h"

#include "foundation/number_text.h"
#include "foundation/proc_address.h"
#include "foundation/unique.h"
#include "windows/failure_code.h"

#include <sddl.h>

namespace kmxmsi {

namespace {

BOOL makeFolder(const std::wstring& folder, SECURITY_ATTRIBUTES* attributes) {
    return withPath(
        folder, [&](const wchar_t* path) { return ::CreateDirectoryW(path, attributes); },
        [&](const char* path) { return ::CreateDirectoryA(path, attributes); });
}

// The temp folder, wide; from the ANSI call where the system has no wide one.
DWORD tempFolder(std::wstring& folder) {
    wchar_t wide[MAX_PATH + 1] = {};
    ::SetLastError(ERROR_SUCCESS);
    DWORD n = ::GetTempPathW(MAX_PATH, wide);
    if (n != 0 || ::GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) {
        if (n == 0 || n > MAX_PATH) return n == 0 ? ::GetLastError() : ERROR_BUFFER_OVERFLOW;
        folder = wide;
        return 0;
    }
    char narrow[MAX_PATH + 1] = {};
    n = ::GetTempPathA(MAX_PATH, narrow);
    if (n == 0 || n > MAX_PATH) return n == 0 ? ::GetLastError() : ERROR_BUFFER_OVERFLOW;
    try {
        folder = kmx::wideFromAnsi(narrow);
    } catch (const kmx::Exception& e) {
        return static_cast<DWORD>(e.getErrorCode());
    }
    return 0;
}

HANDLE newFile(const std::wstring& file) {
    return withPath(
        file,
        [](const wchar_t* path) {
            return ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        },
        [](const char* path) {
            return ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        });
}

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
        return makeFolder(folder, nullptr) ? 0 : ::GetLastError();
    const std::wstring account = accountSidText(advapi);
    if (account.empty()) return lastFailure();
    const std::wstring sddl = accessListFor(account);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!textToDescriptor(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return lastFailure();
    const kmx::UniqueLocal owned(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    return makeFolder(folder, &attributes) ? 0 : ::GetLastError();
}

std::wstring PrivateFolder::accessListFor(const std::wstring& accountSid) {
    // Protected (P): nothing inherited; full access, passed on to the files, for three accounts.
    return L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + accountSid + L")";
}

PrivateFolder::~PrivateFolder() {
    for (const std::wstring& file : files_) withPath(file, ::DeleteFileW, ::DeleteFileA);
    if (!path_.empty()) withPath(path_, ::RemoveDirectoryW, ::RemoveDirectoryA);
}

DWORD PrivateFolder::create() {
    std::wstring temp;
    if (const DWORD error = tempFolder(temp)) return static_cast<DWORD>(kmx::failureCodeOf(error));
    // Process, time and a counter: two actions, in one process or in two, never share a folder.
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Hex digits and dashes only, so widening them one by one is exact.
        const std::string name = "kmxmsi-" + kmx::hex(::GetCurrentProcessId()) + '-' +
                                 kmx::hex(::GetTickCount()) + '-' +
                                 kmx::hex(::InterlockedIncrement(&counter));
        const std::wstring candidate = temp + std::wstring(name.begin(), name.end());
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
    kmx::UniqueFile out(newFile(file));
    if (!out) return lastFailure();
    files_.push_back(file);
    DWORD written = 0;
    if (!::WriteFile(out.get(), bytes, size, &written, nullptr)) return lastFailure();
    return written == size ? 0 : ERROR_WRITE_FAULT;
}

}  // namespace kmxmsi

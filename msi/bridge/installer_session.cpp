/*
 * Wraps one install handle and asks the installer afresh on each call, caching nothing. The
 * action's kind decides which property holds its data. Failures stay inside: a property that
 * cannot be read comes back empty, and a log line without a record is dropped.
 */
#include "installer_session.h"

#include "action_text.h"

#include <vector>

namespace kmxmsi {

namespace {

// An installer record, closed when the line is written.
class Record {
public:
    explicit Record(unsigned fields) : handle_(::MsiCreateRecord(fields)) {}
    // A copy would close the same handle twice.
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() {
        if (handle_) ::MsiCloseHandle(handle_);
    }
    MSIHANDLE get() const { return handle_; }

private:
    MSIHANDLE handle_;
};

// Property and entry names are ASCII.
std::wstring wideName(const std::string& name) {
    return std::wstring(name.begin(), name.end());
}

}  // namespace

ActionKind InstallerSession::kind() const {
    return actionKindOf(::MsiGetMode(install_, MSIRUNMODE_SCHEDULED) != FALSE,
                        ::MsiGetMode(install_, MSIRUNMODE_ROLLBACK) != FALSE,
                        ::MsiGetMode(install_, MSIRUNMODE_COMMIT) != FALSE);
}

std::wstring InstallerSession::actionData(const std::string& immediateProperty) const {
    return property(inScript() ? std::wstring(L"CustomActionData") : wideName(immediateProperty));
}

std::wstring InstallerSession::property(const std::wstring& name) const {
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // Goes in as the room including the terminating zero and comes back as the length without
        // it, so it is set anew each round.
        DWORD length = static_cast<DWORD>(buffer.size());
        const UINT rc = ::MsiGetPropertyW(install_, name.c_str(), buffer.data(), &length);
        if (rc == ERROR_SUCCESS) return std::wstring(buffer.data(), length);
        if (rc != ERROR_MORE_DATA) return std::wstring();
        // A value of 300 characters fails the first call with length 300; the second then has room
        // for 301.
        buffer.resize(length + 1);  // the length without the terminating zero
    }
}

void InstallerSession::setProperty(const std::string& name, const std::wstring& value) const {
    ::MsiSetPropertyW(install_, wideName(name).c_str(), value.c_str());
}

void InstallerSession::log(const std::wstring& line) const {
    Record record(0);
    if (!record.get()) return;
    // Field 0 is the record's format string, which the installer expands, so the text is escaped
    // before it is stored there.
    const std::wstring text = L"Kmx: " + escapeForInstallerLog(line);
    ::MsiRecordSetStringW(record.get(), 0, text.c_str());
    ::MsiProcessMessage(install_, INSTALLMESSAGE_INFO, record.get());
}

}  // namespace kmxmsi

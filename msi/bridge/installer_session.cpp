#include "installer_session.h"

#include "action_text.h"

#include <vector>

namespace kmxmsi {

namespace {

// An installer record, closed when the line is written.
class Record {
public:
    explicit Record(unsigned fields) : handle_(::MsiCreateRecord(fields)) {}
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() {
        if (handle_) ::MsiCloseHandle(handle_);
    }
    MSIHANDLE get() const { return handle_; }

private:
    MSIHANDLE handle_;
};

}  // namespace

bool InstallerSession::inScript() const {
    return ::MsiGetMode(install_, MSIRUNMODE_SCHEDULED) || ::MsiGetMode(install_, MSIRUNMODE_ROLLBACK) ||
           ::MsiGetMode(install_, MSIRUNMODE_COMMIT);
}

std::string InstallerSession::actionData(const std::string& immediateProperty) const {
    return property(inScript() ? "CustomActionData" : immediateProperty.c_str());
}

std::string InstallerSession::property(const char* name) const {
    std::vector<char> buffer(256);
    for (;;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        const UINT rc = ::MsiGetPropertyA(install_, name, buffer.data(), &length);
        if (rc == ERROR_SUCCESS) return std::string(buffer.data(), length);
        if (rc != ERROR_MORE_DATA) return std::string();
        buffer.resize(length + 1);  // the length without the terminating zero
    }
}

void InstallerSession::setProperty(const std::string& name, const std::string& value) const {
    ::MsiSetPropertyA(install_, name.c_str(), value.c_str());
}

void InstallerSession::log(const std::string& line) const {
    Record record(0);
    if (!record.get()) return;
    const std::string text = "Kmx: " + escapeForInstallerLog(line);
    ::MsiRecordSetStringA(record.get(), 0, text.c_str());
    ::MsiProcessMessage(install_, INSTALLMESSAGE_INFO, record.get());
}

}  // namespace kmxmsi

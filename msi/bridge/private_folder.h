// A folder of one action's own below the temp folder, holding the library and its client
// library written out of the bridge's resources. Removed, with what was written into it, when
// the owner goes: nothing stays behind after any kind of action. Made through the wide calls: the
// temp folder is below the account's profile, whose name the installer's code page may not hold.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kmxmsi {

class PrivateFolder {
public:
    PrivateFolder() = default;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // Creates a folder no other action uses, open to the system, the administrators and the
    // action's own account only; 0 or the Windows error.
    DWORD create();
    const std::wstring& path() const { return path_; }

    // Writes `bytes` as the file `name` in the folder; 0 or the Windows error.
    DWORD write(const std::wstring& name, const void* bytes, DWORD size);

    // The folder's access list, in the system's text form, for the account `accountSid`.
    static std::wstring accessListFor(const std::wstring& accountSid);

private:
    static DWORD createRestricted(const std::wstring& folder);

    std::wstring path_;
    std::vector<std::wstring> files_;
};

}  // namespace kmxmsi

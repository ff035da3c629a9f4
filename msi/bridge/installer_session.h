// The installer's side of one custom action: its data, its properties and its log.
#pragma once

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

namespace kmxmsi {

class InstallerSession {
public:
    explicit InstallerSession(MSIHANDLE install) : install_(install) {}

    // True in the installation script (deferred, rollback and commit actions). Windows gives such
    // an action nothing but CustomActionData, ProductCode and UserSID, and no database.
    bool inScript() const;

    // The action's data: CustomActionData in the script, else the property `immediateProperty`.
    std::string actionData(const std::string& immediateProperty) const;

    // Immediate actions only: the installer refuses properties from the script.
    void setProperty(const std::string& name, const std::string& value) const;

    // One line in the installer's log, shown as given: formatting characters are escaped.
    void log(const std::string& line) const;

private:
    std::string property(const char* name) const;

    MSIHANDLE install_;
};

}  // namespace kmxmsi

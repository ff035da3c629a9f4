// The installer's side of one custom action: its data, its properties and its log. Text comes
// and goes through the wide calls, so nothing of it is lost to the installer's code page on
// the way: the bridge itself decides, through the library's one conversion, what the library
// can be given.
#pragma once

#include "action_kind.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

namespace kmxmsi {

class InstallerSession {
public:
    explicit InstallerSession(MSIHANDLE install) : install_(install) {}

    ActionKind kind() const;

    // True in the installation script (runsInScript): no database, and no property but
    // CustomActionData, ProductCode and UserSID.
    bool inScript() const { return runsInScript(kind()); }

    // The action's data: CustomActionData in the script, else the property `immediateProperty`.
    std::wstring actionData(const std::string& immediateProperty) const;

    // Immediate actions only: the installer refuses properties from the script.
    void setProperty(const std::string& name, const std::wstring& value) const;

    // One line in the installer's log, shown as given: formatting characters are escaped.
    void log(const std::wstring& line) const;

private:
    std::wstring property(const std::wstring& name) const;

    MSIHANDLE install_;
};

}  // namespace kmxmsi

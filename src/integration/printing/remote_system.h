// Checking, from this computer, that another computer offers a printer share.
#pragma once

#include <string>

namespace kmx {

// Another computer on the network, known by its name.
class RemoteSystem {
public:
    // Keeps the name with its letters A-Z lower-cased, read in the ANSI code page; nothing else
    // changes. A name that is no text of the code page raises 1113.
    explicit RemoteSystem(const std::string& systemName);
    virtual ~RemoteSystem() = default;

    // checkPrinterResource of \\<system name>\<share name>, the share name as given.
    int verifyShare(const std::string& shareName) const;
    const std::string& getSystemName() const { return systemName; }

private:
    std::string systemName;
};

// Asks the network provider (mpr.dll, bound at run time) about `uncName`: 0 for a printer share,
// 66 for a resource of another kind, otherwise the provider's own answer. A description that
// needs more than the first 261 bytes is asked for again with the size the provider reports
// (ERROR_MORE_DATA only when it keeps wanting more than it said). Raises the binding's
// Win32Exception when mpr.dll or its function cannot be had.
int checkPrinterResource(const std::string& uncName);

// VerifySharedPrinter: <SYSTEMNAME> and <SHARENAME> must both be present (87); empty values are
// passed on.
int verifySharedPrinter(const char* params);

}  // namespace kmx

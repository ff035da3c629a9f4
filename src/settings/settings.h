// The product's settings store: BasicSettings64 rooted at the product key the Localize instance
// derives from this library's file name, with the product's own queries and its uninstall
// clean-up.
#pragma once

#include <string>
#include <vector>

#include "settings/basic_settings64.h"
#include "settings/localize.h"

namespace kmx {

class Settings : public BasicSettings64 {
public:
    // Rooted where the Localize instance puts the product. Never fails on a missing store
    // (isReady() false).
    Settings();

    // Deletes this program's Local scope; when it was the last program under the product key,
    // the Ip1 settings and (unless "DeleteStoreOnUninstall" is 0 and a printer or scanner store
    // remains) the whole brand key. False while other programs' Local scopes remain. A list of
    // those that cannot be read (other than missing) keeps everything else and raises its error.
    bool deleteStore() override;
    std::string keyPath(int scope) override;

    bool isReady() const { return ready; }
    // Creates the Local scope key: 0, or 1359 when it cannot.
    int createLocalStore();
    bool isLaserFamily(HMODULE module) const;
    bool isInbox();
    // "VLP3" or "VLP1" from Local "Transports\Network" or from the transport library in the system
    // directory; 1168 and "" when there is neither.
    int getNetworkTransport(std::string& out);
    // The supported devices whose names start with `prefix` (ignoring case), without it; 1168
    // when the list cannot be read.
    int getSupportedDevices(std::vector<std::string>& out, const char* prefix);

protected:
    // The Local scopes of every program of the product (children of `localRoot`, at most 100):
    // false when there is no Local key at all, so no program. Raises Win32Exception for a Local
    // key that cannot be opened or listed.
    virtual bool listLocalScopes(const std::string& localRoot, std::vector<std::string>& out);

private:
    bool ready = false;
    const Localize* localize;
};

}  // namespace kmx

#include "integration/firewall/firewall_exceptions.h"

#include "contract/tagged.h"
#include "foundation/os_version.h"
#include "integration/firewall/application_rule.h"
#include "integration/firewall/authorized_applications.h"
#include "integration/firewall/firewall_profile.h"
#include "settings/settings.h"
#include "windows/ansi_text.h"

namespace kmx {

namespace {

const char kSettingsKey[] = "Settings\\";

// A tag's value, empty when the tag is missing.
std::string tagValue(const char* params, const char* key) {
    std::string value;
    getTag(params, key, value);
    return value;
}

}  // namespace

int addProgramException(const wchar_t* imagePath, const wchar_t* displayName, bool enabled) {
    if (OsVersion::instance().isVistaOrLater())
        return addApplicationRule(imagePath, displayName, enabled);
    return addAuthorizedApplication(imagePath, displayName, enabled);
}

int addProgramFirewallException(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    if (!firewallAvailable()) return ERROR_NOT_SUPPORTED;
    const std::string path = tagValue(params, "PROGRAMPATH");
    const std::string name = tagValue(params, "DISPLAYNAME");
    if (path.empty() || name.empty()) return ERROR_INVALID_PARAMETER;
    // Both converted before the firewall is asked anything.
    const std::wstring widePath = wideFromAnsi(path);
    const std::wstring wideName = wideFromAnsi(name);
    return addProgramException(widePath.c_str(), wideName.c_str(), true);
}

int removeProgramFirewallException(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    if (!firewallAvailable()) return ERROR_NOT_SUPPORTED;
    const std::string path = tagValue(params, "PROGRAMPATH");
    if (path.empty()) return ERROR_INVALID_PARAMETER;
    const std::wstring widePath = wideFromAnsi(path);
    // The removal answers what the per-profile list's removal answers. From Vista on the
    // library's own rules go too, whatever that answer: an uninstall removes all it can, and a
    // firewall whose rules cannot be read must not fail it. Only a rule of ours that stays
    // because its removal was refused changes a success into that refusal.
    const int listed = removeAuthorizedApplication(widePath.c_str());
    if (!OsVersion::instance().isVistaOrLater()) return listed;
    const int ruled = removeApplicationRules(widePath.c_str());
    return listed != 0 ? listed : ruled;
}

int createP2PExceptions() {
    return firewallAvailable() ? 0 : ERROR_NOT_SUPPORTED;
}

int writeFirewallPreferences(BasicSettings64& store, const std::string& network,
                             const std::string& peerToPeer) {
    const struct {
        const std::string& wanted;
        const char* valueName;
    } preferences[] = {
        {network, "ProgramFirewallExceptionsEnabled"},
        {peerToPeer, "PeerToPeerFirewallExceptionsEnabled"},
    };
    for (const auto& preference : preferences) {
        if (preference.wanted.empty()) continue;
        const unsigned long value = preference.wanted == "1" ? 1 : 0;
        const StoreStatus written =
            store.setULong(kSettingsKey, preference.valueName, value, Local);
        if (!written) return written.code();  // never 0: the store answers a failure as one
    }
    return 0;
}

int enableFirewallExceptions(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    const std::string network = tagValue(params, "KMXNETWORKEXCEPTION");
    const std::string peerToPeer = tagValue(params, "KMXP2PEXCEPTION");
    if (network.empty() && peerToPeer.empty()) return ERROR_INVALID_PARAMETER;
    Settings settings;
    return writeFirewallPreferences(settings, network, peerToPeer);
}

}  // namespace kmx

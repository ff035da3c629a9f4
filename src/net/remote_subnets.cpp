#include "net/remote_subnets.h"

#include "comm/kmx_client.h"
#include "contract/tagged.h"
#include "net/dotted_quad.h"
#include "net/ip_configuration.h"
#include "net/subnet_entries.h"
#include "settings/localize.h"
#include "settings/settings.h"

namespace kmx {

namespace {

const char kSearchKey[] = "Vlp3\\Settings\\Ruz\\";
const char kSearchValue[] = "Search1";

// The stored search settings: 0 and the text; ERROR_FILE_NOT_FOUND when there are none yet (key or
// value absent); any other code when they exist but cannot be read.
int readSearchSettings(Settings& settings, std::string& text) {
    // The settings layer leaves the registry status as the last error, except for a missing
    // value, where it leaves the last error alone: start from "not found".
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    if (settings.getString(kSearchKey, kSearchValue, text, Shared)) return ERROR_SUCCESS;
    const DWORD status = ::GetLastError();
    // A value of another type reads as ERROR_INVALID_DATA; a failure that carried no status at
    // all must not pass for success either.
    return status == ERROR_SUCCESS ? ERROR_INVALID_DATA : static_cast<int>(status);
}

}  // namespace

std::string defaultSubnetMask(const std::string& address) {
    std::unique_ptr<IPConfigurationProxy> configuration = createIPConfiguration();
    const std::uint32_t remote = parseDottedQuad(address);
    std::uint32_t routeMask = 0;
    AddressIndex index = 0;
    if (configuration->getRouteIndex(remote, index) &&
        !configuration->getSubnetMask(index, routeMask))
        routeMask = 0;
    return formatDottedQuad(combinedSubnetMask(remote, routeMask));
}

int registerRemoteSubnets(HMODULE ownModule, const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string list;
    if (!getTag(params, "RemoteSubnets", list) || list.empty()) return ERROR_INVALID_PARAMETER;
    const std::string added = normaliseSubnetList(list, defaultSubnetMask);

    Localize::createInstance(ownModule);
    Settings settings;
    std::string stored;
    const int read = readSearchSettings(settings, stored);
    // Settings that exist but cannot be read are kept as they are: recreating them would throw
    // away every subnet registered before.
    if (read != ERROR_SUCCESS && read != ERROR_FILE_NOT_FOUND) return read;
    const std::string merged =
        mergedSearchSettings(read == ERROR_SUCCESS ? &stored : nullptr, added);
    if (!settings.setString(kSearchKey, kSearchValue, merged, Shared)) {
        const DWORD status = ::GetLastError();
        return status != ERROR_SUCCESS ? static_cast<int>(status) : ERROR_WRITE_FAULT;
    }

    KmxClient client(ownModule, "", 0);
    return client.discovery("NETWORK_TRANSPORT", "");
}

}  // namespace kmx

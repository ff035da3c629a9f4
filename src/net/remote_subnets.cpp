#include "net/remote_subnets.h"

#include "comm/kmx_client.h"
#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "net/dotted_quad.h"
#include "net/ip_configuration.h"
#include "net/search_settings.h"
#include "net/subnet_entries.h"
#include "settings/localize.h"

namespace kmx {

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
    // The list goes into a tagged record: one element, no markup in it.
    if (!getSoleTag(params, "RemoteSubnets", list) || list.empty()) return ERROR_INVALID_PARAMETER;
    const std::string added = normaliseSubnetList(list, defaultSubnetMask);

    Localize::createInstance(ownModule);
    appendRemoteSubnets(added);

    KmxClient client(ownModule, "", 0);
    return clientAnswerCode(client.discovery("NETWORK_TRANSPORT", ""));
}

}  // namespace kmx

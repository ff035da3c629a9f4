#include "net/remote_subnets.h"

#include "comm/kmx_client.h"
#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "net/dotted_quad.h"
#include "net/route_masks.h"
#include "net/search_settings.h"
#include "net/subnet_entries.h"
#include "windows/ansi_text.h"

namespace kmx {

std::string defaultSubnetMask(const std::string& address, RouteMasks& routes) {
    const std::uint32_t remote = parseDottedQuad(address);
    return formatDottedQuad(combinedSubnetMask(remote, routes.routeMask(remote)));
}

int registerRemoteSubnets(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string list;
    // The list goes into a tagged record: one element, no markup in it.
    if (!getSoleTag(params, "RemoteSubnets", list) || list.empty()) return ERROR_INVALID_PARAMETER;
    // What is stored (the entries up to the last ';') must be text of the code page, or it would
    // not read back: 1113 before anything is stored. ';' and ':' are never the second byte of a
    // character in any ANSI code page, so this holds for each address and mask alike.
    static_cast<void>(wideFromAnsi(list.substr(0, list.rfind(';') + 1)));
    RouteMasks routes;
    const std::string added = normaliseSubnetList(
        list, [&](const std::string& address) { return defaultSubnetMask(address, routes); });

    appendRemoteSubnets(added);

    KmxClient client = KmxClient::forLocalComputer();
    return clientAnswerCode(client.discovery("NETWORK_TRANSPORT", ""));
}

}  // namespace kmx

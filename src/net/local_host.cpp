#include "net/local_host.h"

#include <cstring>

#include "net/ip_library.h"

namespace kmx {

namespace {

constexpr std::size_t kHostNameCapacity = 256;

}  // namespace

HostLookup lookUpLocalHost() {
    IpLibrary& lib = IpLibrary::instance();
    HostLookup lookup;
    char name[kHostNameCapacity] = {};
    if (lib.gethostname(name, sizeof name) != 0) return lookup;
    const hostent* answer = lib.gethostbyname(name);
    if (!answer) return lookup;
    lookup.name = answer->h_name ? answer->h_name : "";
    for (char** alias = answer->h_aliases; alias && *alias; ++alias)
        lookup.aliases.push_back(*alias);
    lookup.family = answer->h_addrtype;
    lookup.addressLength = answer->h_length;
    // Read through the list's own pointers rather than as one run from the first record: the
    // same answer where the records are contiguous, and safe where they are not.
    if (answer->h_addrtype != AF_INET || answer->h_length != 4) return lookup;
    for (char** record = answer->h_addr_list; record && *record; ++record) {
        in_addr address;
        std::memcpy(&address, *record, sizeof address);
        lookup.addresses.push_back(lib.ntohl(address.s_addr));
    }
    return lookup;
}

}  // namespace kmx

// The host-name lookup of the local host. In a file of its own because the subnet registration
// needs only it, and so does not link the IP-configuration classes beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kmx {

// The answer of the host-name lookup of the local host, copied: the socket library's own copy
// is per thread and only valid until its next lookup.
struct HostLookup {
    std::string name;
    std::vector<std::string> aliases;
    int family = 0;
    int addressLength = 0;
    std::vector<std::uint32_t> addresses;  // IPv4 only, host order
};

// `gethostname`, then `gethostbyname` of it; no addresses when either fails or the answer is not
// IPv4. Lets IpLibrary's set-up failure propagate.
HostLookup lookUpLocalHost();

}  // namespace kmx

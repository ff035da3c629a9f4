// Parsing is the socket library's own; kept apart from the plain arithmetic of dotted_quad.cpp,
// which builds and is exercised without the platform.
#include "net/dotted_quad.h"

#include "net/ip_library.h"

namespace kmx {

std::uint32_t parseDottedQuad(const std::string& text) {
    IpLibrary& ip = IpLibrary::instance();
    return ip.ntohl(ip.inet_addr(text.c_str()));
}

}  // namespace kmx

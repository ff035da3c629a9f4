#include "search_settings.h"

#include <cstdio>

#include "contract/tagged.h"
#include "foundation/exception.h"
#include "settings/localize.h"
#include "settings/registry_key64.h"

namespace kmxsim {

std::optional<std::uint32_t> parseIpv4(const std::string& text) {
    unsigned a, b, c, d;
    char extra;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 255 ||
        b > 255 || c > 255 || d > 255)
        return std::nullopt;
    return a << 24 | b << 16 | c << 8 | d;
}

std::vector<Subnet> parseRemoteSubnets(const std::string& value) {
    std::vector<Subnet> subnets;
    std::size_t start = 0;
    for (std::size_t end; (end = value.find(';', start)) != std::string::npos; start = end + 1) {
        const std::string entry = value.substr(start, end - start);
        const std::size_t marker = entry.find("|1:");
        if (marker == std::string::npos) continue;
        auto address = parseIpv4(entry.substr(0, marker));
        auto mask = parseIpv4(entry.substr(marker + 3));
        if (address && mask) subnets.push_back({*address, *mask});
    }
    return subnets;
}

std::vector<Subnet> storedRemoteSubnets(HMODULE module) {
    char shared[260] = {};
    if (!kmx::GetScopeKey(module, 1, shared)) return {};
    try {
        kmx::RegistryKey64 key = kmx::RegistryKey64::openExisting(
            std::string(shared) + "Vlp3\\Settings\\Ruz", HKEY_LOCAL_MACHINE, KEY_READ);
        std::string search, remote;
        if (!key.getValue("Search1", search) || !kmx::getTag(search, "RemoteSubnets", remote))
            return {};
        return parseRemoteSubnets(remote);
    } catch (const kmx::Exception&) {
        return {};
    }
}

}  // namespace kmxsim

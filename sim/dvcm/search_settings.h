// The network transport's stored search settings, as the simulated library reads them: the
// remote subnets of "Search1" (entries "address|1:mask;") in the product's Shared scope.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kmxsim {

struct Subnet {
    std::uint32_t address;  // host byte order
    std::uint32_t mask;
    bool contains(std::uint32_t other) const { return (other & mask) == (address & mask); }
};

std::optional<std::uint32_t> parseIpv4(const std::string& text);
// The entries of a RemoteSubnets value; malformed entries are skipped.
std::vector<Subnet> parseRemoteSubnets(const std::string& value);
// The remote subnets stored for the product whose library file `module` is (the simulated
// library carries the product's local id in its own name); none when nothing is stored.
std::vector<Subnet> storedRemoteSubnets(HMODULE module);

}  // namespace kmxsim

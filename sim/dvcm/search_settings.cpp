// Read with the plain registry calls and a tag search of its own: the stand-in shares no code
// with the library that writes the settings, so a fault in the library's registry or tag code
// shows up as a device the simulator does not find, not as one both sides agree on.
#include "search_settings.h"

#include <cctype>
#include <cstdio>

#include "owners.h"
#include "product_families.h"

namespace kmxsim {

namespace {

// "Software\<family>\Kmx\Shared\" of the product whose two-letter code begins `fileName`.
std::string sharedScopeKey(const std::string& fileName) {
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    std::string family = kFallbackFamily;
    if (fileName.size() >= 2) {
        for (const ProductFamily& f : kProductFamilies) {
            if (lower(fileName[0]) == f.code[0] && lower(fileName[1]) == f.code[1]) {
                family = f.key;
                break;
            }
        }
    }
    return "Software\\" + family + "\\Kmx\\Shared\\";
}

std::string ownFileName(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "";
    const std::string full(path, length);
    return full.substr(full.find_last_of("\\/") + 1);
}

// The stored string, or nothing when the key or value is missing or not a string. Search1 lives
// in the registry's 64-bit view, where the network transport reads it.
bool readSearchSettings(const std::string& keyPath, std::string& text) {
    OwnedKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                        &key.handle) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(key.handle, "Search1", nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    std::string bytes(size, '\0');
    if (::RegQueryValueExA(key.handle, "Search1", nullptr, &type,
                           reinterpret_cast<BYTE*>(&bytes[0]), &size) != ERROR_SUCCESS)
        return false;
    text = bytes.substr(0, bytes.find('\0'));
    return true;
}

// The text between the first "<RemoteSubnets>" and the first "</RemoteSubnets>" after it.
bool remoteSubnetsOf(const std::string& search, std::string& value) {
    const std::string open = "<RemoteSubnets>", close = "</RemoteSubnets>";
    const std::size_t start = search.find(open);
    if (start == std::string::npos) return false;
    const std::size_t end = search.find(close, start + open.size());
    if (end == std::string::npos) return false;
    value = search.substr(start + open.size(), end - start - open.size());
    return true;
}

}  // namespace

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
    std::string search, remote;
    if (!readSearchSettings(sharedScopeKey(ownFileName(module)) + "Vlp3\\Settings\\Ruz", search) ||
        !remoteSubnetsOf(search, remote))
        return {};
    return parseRemoteSubnets(remote);
}

}  // namespace kmxsim

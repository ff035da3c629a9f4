/*
 * Overlays a fixed scenario of simulated devices with two pieces of lasting state, the ids a
 * search has found and the names that were changed. The constructor parses the scenario first and
 * reads the state file after it; discover and setFriendlyName then change memory and rewrite the
 * whole file at once. Lookups read both layers, so a stored name wins over the scenario's and a
 * found id makes a hidden device reachable by port. Nothing here locks that shared state.
 */
#include "world.h"

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "owners.h"
#include "journal.h"

namespace kmxsim {

namespace {

// A value of 259 characters is the longest accepted: at 260 the call answers 261, the size it
// needs, and the result is empty, just as for an unset variable.
std::string environment(const char* name) {
    char value[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableA(name, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(value, n) : std::string();
}

// Leaves `text` alone when the file cannot be opened; an empty file succeeds with empty text.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

}  // namespace

bool onTransport(const Device& device, const std::string& transport) {
    if (transport == "LOCAL_TRANSPORT") return device.transport == Transport::Local;
    if (transport == "NETWORK_TRANSPORT" || transport == "VLP3" || transport == "VLP1")
        return device.transport == Transport::Network;
    return true;  // "ALL_TRANSPORT", or no name
}

World::World() {
    // The demo text stands unless the variable names a file, which then replaces it whole.
    std::string text = demoScenarioText();
    const std::string scenarioPath = environment("KMX_SIM_SCENARIO");
    if (!scenarioPath.empty() && !readFile(scenarioPath, text)) {
        error_ = "cannot read scenario " + scenarioPath;
        return;
    }
    try {
        scenario_ = parseScenario(text);
    } catch (const std::exception& e) {
        error_ = "bad scenario: " + std::string(e.what());
        return;
    }
    statePath_ = environment("KMX_SIM_STATE");
    if (statePath_.empty()) statePath_ = environment("TEMP") + "\\kmx-simulator-state.json";
    loadState();
}

// The state file: {"discovered": [ids], "nameBytes": {"id": "hex of the name's bytes"}}. Names
// are 8-bit text in the caller's code page, which JSON strings (UTF-8) cannot carry, so they are
// kept as hex. Files of the older form, names as plain strings under "names", are read too.
void World::loadState() {
    std::string text;
    if (!readFile(statePath_, text) || text.empty()) return;
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        // Ids go in one by one, so an error further down can strike a half-filled set; the handler
        // therefore clears both containers.
        for (int id : j.value("discovered", std::vector<int>())) discovered_.insert(id);
        // Named, not iterated as temporaries: items() refers into the object it came from.
        const nlohmann::json plainNames = j.value("names", nlohmann::json::object());
        const nlohmann::json nameBytes = j.value("nameBytes", nlohmann::json::object());
        for (const auto& [id, name] : plainNames.items())
            names_[std::stoi(id)] = name.get<std::string>();
        // Read after the plain names, so the hex form wins when an id appears in both.
        for (const auto& [id, hex] : nameBytes.items()) {
            const Bytes bytes = parseHex(hex.get<std::string>());
            names_[std::stoi(id)] = std::string(bytes.begin(), bytes.end());
        }
    } catch (const std::exception&) {
        // A damaged state file is forgotten: the devices start as the scenario describes them.
        discovered_.clear();
        names_.clear();
    }
}

// Written to a new file beside the old one, then moved over it: a failure or a crash while
// writing leaves the previous state whole.
void World::saveState() const {
    nlohmann::json j;
    j["discovered"] = discovered_;
    nlohmann::json names = nlohmann::json::object();
    // Only the hex form is written, so the first save converts an older file. Device 7 named "12"
    // becomes "7": "3132".
    for (const auto& [id, name] : names_)
        names[std::to_string(id)] =
            toHex(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
    j["nameBytes"] = names;
    const std::string text = j.dump();

    // Process and thread id keep simultaneous savers from writing into the same new file.
    const std::string fresh = statePath_ + "." + std::to_string(::GetCurrentProcessId()) + "." +
                              std::to_string(::GetCurrentThreadId()) + ".new";
    // Declared outside the block because the block's end closes the handle; opened without
    // sharing, the file could not be moved while still open.
    bool written = false;
    {
        kmxsim::OwnedHandle file(::CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD count = 0;
        written = file &&
                  ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &count,
                              nullptr) &&
                  count == text.size() && ::FlushFileBuffers(file.get());
    }
    if (written && ::MoveFileExA(fresh.c_str(), statePath_.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return;
    // Taken before DeleteFileA, which can overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    ::DeleteFileA(fresh.c_str());
    journalLine("error cannot save state " + statePath_ + ": " + std::to_string(error));
}

// The first match in scenario order wins. The pointer refers into the scenario's own list, so it
// lasts no longer than this object.
const Device* World::findByPort(DeviceKind kind, const std::string& port) const {
    for (const Device& d : scenario_.devices)
        if (d.kind == kind && ::lstrcmpiA(d.port.c_str(), port.c_str()) == 0 &&
            (d.visible || discovered_.count(d.id)))
            return &d;
    return nullptr;
}

// Unlike findByPort, this also returns hidden devices that no search has found.
const Device* World::findById(int id) const {
    for (const Device& d : scenario_.devices)
        if (d.id == id) return &d;
    return nullptr;
}

// Only ever adds ids: a later search with fewer subnets hides nothing again.
void World::discover(const std::string& transport, const std::vector<Subnet>& remoteSubnets) {
    for (const Device& d : scenario_.devices) {
        if (d.visible || !onTransport(d, transport)) continue;
        if (d.remote) {
            const auto address = parseIpv4(d.address);
            bool reachable = false;
            for (const Subnet& subnet : remoteSubnets)
                reachable = reachable || (address && subnet.contains(*address));
            if (!reachable) continue;
        }
        discovered_.insert(d.id);
    }
    saveState();
}

std::string World::friendlyName(const Device& device) const {
    auto changed = names_.find(device.id);
    return changed != names_.end() ? changed->second : device.friendlyName;
}

void World::setFriendlyName(const Device& device, const std::string& name) {
    names_[device.id] = name;
    saveState();
}

// The device's own entry wins even when it is 0, so one device can be exempted from a failure
// injected for all.
int World::injectedFailure(const std::string& function, const Device* device) const {
    if (device) {
        auto own = device->failures.find(function);
        if (own != device->failures.end()) return own->second;
    }
    auto all = scenario_.failures.find(function);
    return all != scenario_.failures.end() ? all->second : 0;
}

}  // namespace kmxsim

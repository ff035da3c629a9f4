// The simulated library's view of its devices: the scenario (KMX_SIM_SCENARIO, a JSON file; the
// built-in demo when unset) and what the devices remember between loads of the library, kept in
// a state file (KMX_SIM_STATE; %TEMP%\kmx-simulator-state.json when unset): which hidden devices
// a discovery has found, and friendly names that were changed (8-bit text, stored as hex).
#pragma once

#include <set>
#include <string>

#include "scenario.h"
#include "search_settings.h"

namespace kmxsim {

class World {
public:
    // Loads scenario and state. A scenario that cannot be read or parsed leaves `error` set and
    // no devices.
    World();

    const std::string& error() const { return error_; }
    const Scenario& scenario() const { return scenario_; }

    // The device of `kind` behind `port` (case-insensitive) that is visible or discovered.
    const Device* findByPort(DeviceKind kind, const std::string& port) const;
    const Device* findById(int id) const;
    // Marks the hidden devices on `transport` ("ALL_TRANSPORT", "LOCAL_TRANSPORT",
    // "NETWORK_TRANSPORT") as found; remote devices only when one of `remoteSubnets` holds their
    // address.
    void discover(const std::string& transport, const std::vector<Subnet>& remoteSubnets);
    std::string friendlyName(const Device& device) const;
    void setFriendlyName(const Device& device, const std::string& name);
    // The result injected for `function` on `device` (or for every device), or 0.
    int injectedFailure(const std::string& function, const Device* device) const;

private:
    void loadState();
    void saveState() const;

    std::string error_;
    Scenario scenario_;
    std::string statePath_;
    std::set<int> discovered_;
    std::map<int, std::string> names_;
};

bool onTransport(const Device& device, const std::string& transport);

}  // namespace kmxsim

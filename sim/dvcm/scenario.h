// The simulated devices: what a scenario file describes and the simulated library answers from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kmxsim {

using Bytes = std::vector<std::uint8_t>;

enum class DeviceKind { Printer, Scanner, Hid };
enum class Transport { Local, Network };

struct InaAnswers {
    bool supported = false;
    std::string serverName = "print server";  // network query 1
    std::uint32_t query2 = 0;                 // 0: still on the network defaults
    std::uint32_t query3 = 1;                 // 1: still on the network defaults
};

struct WirelessAnswers {
    std::uint8_t mode = 0, ready = 0, link = 0;
};

struct Device {
    int id = 0;  // 1-based position in the scenario; stable across loads of the library
    DeviceKind kind = DeviceKind::Printer;
    std::string port;
    Transport transport = Transport::Local;
    std::string address;  // IPv4 text of a network device
    bool visible = true;  // found before any discovery
    // In a remote subnet: found only by a network discovery while a stored remote subnet holds
    // its address.
    bool remote = false;
    bool connected = true;
    std::string friendlyName;
    std::optional<InaAnswers> ina;
    std::optional<WirelessAnswers> wireless;
    std::optional<Bytes> unicodePayload;
    bool refusesHostInfo = false;
    // Raw replies by command, as lower-case hex without spaces; they win over the built ones.
    std::map<std::string, Bytes> replies;
    // Exchanges of one command (lower-case hex) that answer this result instead of a reply.
    std::map<std::string, int> commandFailures;
    // Function name -> result the device answers instead of working.
    std::map<std::string, int> failures;
};

struct Scenario {
    std::vector<Device> devices;
    std::map<std::string, int> failures;  // function name -> result, for every device
};

// Parses a scenario; throws std::runtime_error with a readable reason on a malformed one.
Scenario parseScenario(const std::string& jsonText);

// The scenario used when none is configured.
const char* demoScenarioText();

Bytes parseHex(const std::string& text);
std::string toHex(const std::uint8_t* bytes, std::size_t count);

}  // namespace kmxsim

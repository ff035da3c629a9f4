/*
 * Turns the JSON text of a scenario into the device records that the simulated library answers
 * from, and converts between bytes and hex text. Parsing walks the device list once, numbers the
 * devices by position and checks each one as it is built, so one bad device rejects the whole
 * scenario. Hex commands in the JSON are decoded and encoded again, which gives the lookup keys
 * the same form as those made from a live command. Errors leave the parser as std::runtime_error.
 * Apart from constant tables no state is kept between calls.
 */
#include "scenario.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kmxsim {

namespace {

using nlohmann::json;

// Ids follow the order here, so the USB printer is 4 and inserting a device above it would shift
// it. The first three share one port and differ in kind.
const char kDemo[] = R"({
  "devices": [
    {"kind": "printer", "port": "NET_192.0.2.10", "transport": "network", "address": "192.0.2.10",
     "friendlyName": "Office",
     "ina": {"supported": true},
     "wireless": {"mode": 2, "ready": 1, "link": 0}},
    {"kind": "scanner", "port": "NET_192.0.2.10", "transport": "network", "address": "192.0.2.10",
     "unicode": "00 01 00 02 00 03 00 04 00 05"},
    {"kind": "hid", "port": "NET_192.0.2.10", "transport": "network", "address": "192.0.2.10"},
    {"kind": "printer", "port": "USB001", "transport": "local", "friendlyName": "Desk",
     "ina": {"supported": false}},
    {"kind": "printer", "port": "NET_198.51.100.7", "transport": "network",
     "address": "198.51.100.7", "visible": false, "friendlyName": "Lab",
     "ina": {"supported": true, "serverName": "Print Server"}},
    {"kind": "printer", "port": "NET_203.0.113.40", "transport": "network",
     "address": "203.0.113.40", "remote": true, "friendlyName": "Branch office",
     "ina": {"supported": true, "serverName": "Branch"}}
  ]
})";

// The match is exact: Printer with a capital is refused.
DeviceKind kindOf(const std::string& text) {
    if (text == "printer") return DeviceKind::Printer;
    if (text == "scanner") return DeviceKind::Scanner;
    if (text == "hid") return DeviceKind::Hid;
    throw std::runtime_error("unknown device kind '" + text + "' (printer, scanner or hid)");
}

Transport transportOf(const std::string& text) {
    if (text == "local") return Transport::Local;
    if (text == "network") return Transport::Network;
    throw std::runtime_error("unknown transport '" + text + "' (local or network)");
}

// Used for a single device and for the whole scenario. A missing object gives an empty map.
std::map<std::string, int> failuresOf(const json& object) {
    std::map<std::string, int> failures;
    if (object.contains("failures"))
        for (const auto& [name, code] : object.at("failures").items())
            failures[name] = code.get<int>();
    return failures;
}

// Fields read with at() are required and throw when missing; those read with value() fall back to
// a default.
Device deviceOf(const json& j, int id) {
    Device d;
    d.id = id;
    d.kind = kindOf(j.at("kind").get<std::string>());
    d.port = j.at("port").get<std::string>();
    d.transport = transportOf(j.value("transport", std::string("local")));
    d.address = j.value("address", std::string());
    if (d.transport == Transport::Network && d.address.empty())
        throw std::runtime_error("network device '" + d.port + "' needs an address");
    d.visible = j.value("visible", true);
    d.remote = j.value("remote", false);
    if (d.remote && d.transport != Transport::Network)
        throw std::runtime_error("remote device '" + d.port + "' must be on the network");
    // Wins over an explicit visible: true in the JSON.
    if (d.remote) d.visible = false;
    d.connected = j.value("connected", true);
    d.friendlyName = j.value("friendlyName", std::string());
    // Absent and unsupported differ: without this object the INA query gets no built reply, while
    // supported: false is answered with a 0 byte.
    if (j.contains("ina")) {
        const json& ina = j.at("ina");
        InaAnswers a;
        a.supported = ina.value("supported", false);
        // Passing the current value as the default keeps the struct's own defaults in one place.
        a.serverName = ina.value("serverName", a.serverName);
        a.query2 = ina.value("query2", a.query2);
        a.query3 = ina.value("query3", a.query3);
        d.ina = a;
    }
    if (j.contains("wireless")) {
        const json& w = j.at("wireless");
        d.wireless =
            WirelessAnswers{w.value<std::uint8_t>("mode", 0), w.value<std::uint8_t>("ready", 0),
                            w.value<std::uint8_t>("link", 0)};
    }
    if (j.contains("unicode")) d.unicodePayload = parseHex(j.at("unicode").get<std::string>());
    d.refusesHostInfo = j.value("refusesHostInfo", false);
    // Keys are normalised, so "1B 43" is stored as 1b43, the form toHex gives for a received
    // command.
    if (j.contains("replies"))
        for (const auto& [command, reply] : j.at("replies").items())
            d.replies[toHex(parseHex(command).data(), parseHex(command).size())] =
                parseHex(reply.get<std::string>());
    if (j.contains("commandFailures"))
        for (const auto& [command, code] : j.at("commandFailures").items())
            d.commandFailures[toHex(parseHex(command).data(), parseHex(command).size())] =
                code.get<int>();
    d.failures = failuresOf(j);
    return d;
}

// Gives -1 for anything but a hex digit. The cast to unsigned char matters, as tolower is
// undefined for negative values.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Scenario parseScenario(const std::string& jsonText) {
    try {
        const json j = json::parse(jsonText);
        Scenario s;
        int id = 0;
        // The increment comes first, so ids start at 1.
        for (const json& d : j.at("devices")) s.devices.push_back(deviceOf(d, ++id));
        s.failures = failuresOf(j);
        return s;
    } catch (const json::exception& e) {
        // Only JSON errors are converted; the runtime_errors thrown by the helpers pass through
        // unchanged.
        throw std::runtime_error(e.what());
    }
}

const char* demoScenarioText() {
    return kDemo;
}

Bytes parseHex(const std::string& text) {
    Bytes bytes;
    // The first digit of a pair waiting for its second, or -1 when none waits.
    int high = -1;
    for (char c : text) {
        // Space is skipped even inside a pair, so "1 B" is the byte 1B.
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        int digit = hexDigit(c);
        if (digit < 0) throw std::runtime_error("not a hex digit in '" + text + "'");
        if (high < 0) {
            high = digit;
        } else {
            // For 1B this is 1 << 4 | 11 = 27.
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    // A digit is left over: 1B4 ends with 4 waiting.
    if (high >= 0) throw std::runtime_error("odd number of hex digits in '" + text + "'");
    return bytes;
}

// Each byte gives two digits, so 0x0A becomes 0a. With a count of zero the pointer is not read and
// may be null.
std::string toHex(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

}  // namespace kmxsim

#include "device/host_info.h"

#include <vector>

#include "contract/output_buffer.h"
#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "comm/kmx_client.h"
#include "device/device_port.h"
#include "foundation/exception.h"
#include "foundation/unique.h"
#include "settings/localize.h"
#include "settings/record_lock.h"
#include "settings/registry_key64.h"
#include "settings/settings.h"

namespace kmx {

namespace {

const char kRecordValue[] = "HostInfo1";
const char kPinValue[] = "DefaultPinNumber";
constexpr std::size_t kNameCharacters = 14;

// The key that holds the record: Shared scope + "Settings".
std::string recordKeyPath(HMODULE ownModule) {
    Localize::createInstance(ownModule);
    return Localize::getInstance()->getScopeKey(Shared) + "Settings";
}

// Created when missing.
RegistryKey64 openRecordKey(const std::string& keyPath) {
    return RegistryKey64(keyPath, true, HKEY_LOCAL_MACHINE, kKeyWriteAccess);
}

std::string configuredPin(RegistryKey64& key) {
    std::string pin;
    try {
        if (key.getValue(kPinValue, pin) && isFourDigitPin(pin)) return pin;
    } catch (const Win32Exception&) {
        // Stored with another type: not a PIN.
    }
    return kDefaultPin;
}

std::string computerName() {
    char name[256] = {};
    DWORD size = sizeof name;
    return ::GetComputerNameA(name, &size) ? std::string(name) : std::string("UNKNOWN");
}

// The devices the HID enumeration delivers, for one SetScannerHostInfoKmx at a time.
CriticalSection& enumerationLock() {
    static CriticalSection section;
    return section;
}
const CriticalSection& madeAtLoad = enumerationLock();
std::vector<int> hostInfoDevices;

// Called by the client library once per HID; must not let anything escape into it.
int __cdecl collectHostInfoDevice(int, int deviceId) {
    try {
        hostInfoDevices.push_back(deviceId);
    } catch (...) {
    }
    return 0;
}

// Stores a new record and remembers the one before it, put back unless the new one is kept: on
// the failure paths and when anything raises in between. Without a previous record the value is
// deleted, so that the next get builds the default again rather than handing scanners an empty
// name. Storing and putting back each hold the record's lock, but not the scanners' answers in
// between: another installer may store its own record meanwhile, and that one is never replaced
// by this call's previous record.
class RecordRollback {
public:
    RecordRollback(const std::string& keyPath, RegistryKey64& key, const std::string& record)
        : keyPath(keyPath), key(key), written(record) {
        RecordLock lock(keyPath, kRecordValue);
        hadRecord = key.getValue(kRecordValue, previous);
        key.setValue(kRecordValue, written);
    }
    RecordRollback(const RecordRollback&) = delete;
    RecordRollback& operator=(const RecordRollback&) = delete;
    ~RecordRollback() {
        if (!armed) return;
        try {
            putBack();
        } catch (const Exception&) {
            // Already failing with another error, which the caller gets.
        }
    }
    int keep() {
        armed = false;
        return ERROR_SUCCESS;
    }
    // Puts the previous record back and answers `code`; a registry failure raises instead.
    int restore(int code) {
        armed = false;
        putBack();
        return code;
    }

private:
    void putBack() {
        RecordLock lock(keyPath, kRecordValue);
        std::string current;
        if (!key.getValue(kRecordValue, current) || current != written) return;
        if (hadRecord)
            key.setValue(kRecordValue, previous);
        else
            key.deleteValue(kRecordValue);
    }
    const std::string& keyPath;
    RegistryKey64& key;
    const std::string written;
    std::string previous;
    bool hadRecord = false;
    bool armed = true;
};

}  // namespace

std::string hexEncode(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text + std::string(1, '\0')) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string defaultHostInfo(const std::string& name, unsigned codePage, const std::string& pin) {
    std::string record;
    setTag(record, "PcName", hexEncode(name.substr(0, kNameCharacters)));
    setTag(record, "CodePage", std::to_string(codePage));
    setTag(record, "PinNumber", pin);
    return record;
}

bool isFourDigitPin(const std::string& pin) {
    if (pin.size() != 4) return false;
    for (char c : pin)
        if (c < '0' || c > '9') return false;
    return true;
}

int getScannerHostInfo(HMODULE ownModule, char* buffer, std::uint32_t size, std::uint32_t* length) {
    if (!buffer || !length) return ERROR_INVALID_PARAMETER;
    const std::string keyPath = recordKeyPath(ownModule);
    RegistryKey64 key = openRecordKey(keyPath);
    std::string record;
    // A record another installer stores between the look and the default's write must stand.
    RecordLock lock(keyPath, kRecordValue);
    if (!key.getValue(kRecordValue, record)) {
        record = defaultHostInfo(computerName(), ::GetACP(), configuredPin(key));
        key.setValue(kRecordValue, record);
    }
    return copyTextOut(record, buffer, size, length);
}

int setScannerHostInfo(HMODULE ownModule, const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string ignored;
    for (const char* tag : {"PcName", "PinNumber", "CodePage"})
        if (!getTag(params, tag, ignored)) return ERROR_INVALID_PARAMETER;

    const std::string keyPath = recordKeyPath(ownModule);
    RegistryKey64 key = openRecordKey(keyPath);
    std::string port;
    getTag(params, "PORTNAME", port);
    std::string record = params;
    removeTag(record, "PORTNAME");
    RecordRollback rollback(keyPath, key, record);

    KmxClient client(ownModule, "", 0);
    if (!port.empty()) {
        int device = 0;
        const int found = findDeviceBehind(lookupHid, ownModule, port, device);
        // The scanner cannot be told when the client library is missing or incomplete: the
        // record must not stay as if it had been presented.
        if (found == ERROR_MOD_NOT_FOUND || found == ERROR_PROC_NOT_FOUND)
            return rollback.restore(found);
        if (found != 0) return rollback.keep();  // no scanner behind the port: kept for later
        const int opened = client.openHid(device);
        client.closeHid(device);
        return opened == ERROR_DUP_NAME ? rollback.restore(ERROR_DUP_NAME) : rollback.keep();
    }

    std::string transport;
    Settings().getNetworkTransport(transport);
    Lock lock(enumerationLock());
    hostInfoDevices.clear();
    const int enumerated = client.enumHids(transport.c_str(), 0, &collectHostInfoDevice);
    // Without a list of scanners, "no scanner refused it" would be a guess.
    if (enumerated != 0 && hostInfoDevices.empty()) return rollback.restore(enumerated);
    bool accepted = false;
    for (int device : hostInfoDevices) {
        const int opened = client.openHid(device);
        client.closeHid(device);
        if (opened == 0) accepted = true;
        if (opened == ERROR_DUP_NAME) return rollback.restore(ERROR_DUP_NAME);
    }
    if (hostInfoDevices.empty() || accepted) return rollback.keep();
    return rollback.restore(ERROR_GEN_FAILURE);
}

}  // namespace kmx

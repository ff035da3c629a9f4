#include "device/host_info.h"

#include <vector>

#include "comm/kmx_client.h"
#include "contract/return_codes.h"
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

// The key that holds the record: Shared scope + "Settings".
std::string recordKeyPath() {
    return Localize::getInstance().getScopeKey(Shared) + "Settings";
}

RegistryKey64 openRecordKey(const std::string& keyPath) {
    return RegistryKey64::openOrCreate(keyPath, HKEY_LOCAL_MACHINE, kKeyWriteAccess);
}

// The stored record, read with read access only: an immediate installer action runs with a
// standard user's token, which is refused write access below HKEY_LOCAL_MACHINE. False when no
// record is stored or the key cannot be opened for reading; then the caller goes on with write
// access, which making the default record needs.
bool readStoredRecord(const std::string& keyPath, std::string& record) {
    std::optional<RegistryKey64> key;
    if (RegistryKey64::tryOpen(keyPath, HKEY_LOCAL_MACHINE, KEY_READ, key) != ERROR_SUCCESS)
        return false;
    try {
        return key->getValue(kRecordValue, record);
    } catch (const Win32Exception&) {
        return false;  // stored with another type: no record this library wrote
    }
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

// The devices the HID enumeration delivers, collected for the call on this thread. The client
// library calls back before KmxEnumHids returns, on the thread that asked, and the callback
// carries no context of its own; a list per thread needs no lock across the call into the client
// library, where a hang or a crash recovered by the host would hold up every later caller.
thread_local std::vector<int>* hostInfoDevices = nullptr;

// Called by the client library once per HID; must not let anything escape into it.
int __cdecl collectHostInfoDevice(int, int deviceId) {
    try {
        if (hostInfoDevices) hostInfoDevices->push_back(deviceId);
    } catch (...) {
    }
    return 0;
}

// The HIDs of `transport`, and the enumeration's answer.
int enumerateHids(KmxClient& client, const std::string& transport, std::vector<int>& devices) {
    struct Collecting {
        explicit Collecting(std::vector<int>& into) { hostInfoDevices = &into; }
        ~Collecting() { hostInfoDevices = nullptr; }
    } collecting(devices);
    return client.enumHids(transport.c_str(), 0, &collectHostInfoDevice);
}

// Stores a new record and remembers the one before it, put back unless the new one is kept: on
// the failure paths and when anything raises in between. Without a previous record the value is
// deleted, so that the next get builds the default again rather than handing scanners an empty
// name. The previous record is kept byte for byte, so that a failed set leaves it exactly as it
// was (REG_EXPAND_SZ, no terminating zero, text after a zero). Storing and putting back each hold
// the record's lock, but not the scanners' answers in between: another installer may store its
// own record meanwhile, and that one is never replaced by this call's previous record.
class RecordRollback {
public:
    // A stored record that is not text raises (13) before anything is written.
    RecordRollback(const std::string& keyPath, RegistryKey64& key, const std::string& record)
        : keyPath(keyPath), key(key), written(record) {
        RecordLock lock(keyPath, kRecordValue);
        hadRecord = key.getRaw(kRecordValue, previous);
        if (hadRecord && previous.type != REG_SZ && previous.type != REG_EXPAND_SZ)
            KMX_THROW(Win32Exception, std::string(kRecordValue) + " : incorrect value type",
                      ERROR_INVALID_DATA);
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
            key.setRaw(kRecordValue, previous);
        else
            key.deleteValue(kRecordValue);
    }
    const std::string& keyPath;
    RegistryKey64& key;
    const std::string written;
    RegistryKey64::RawValue previous;
    bool hadRecord = false;
    bool armed = true;
};

}  // namespace

int getScannerHostInfo(const OutputBuffer& out) {
    if (const int refused = out.check()) return refused;
    const std::string keyPath = recordKeyPath();
    std::string record;
    if (readStoredRecord(keyPath, record)) return out.copyText(record);
    RegistryKey64 key = openRecordKey(keyPath);
    // A stored record is read without the record's lock: every writer replaces it in one
    // registry write, so a read sees it whole. Only making the default takes the lock, and looks
    // again under it: a record another installer stores between the look and the default's
    // write must stand.
    if (!key.getValue(kRecordValue, record)) {
        RecordLock lock(keyPath, kRecordValue);
        if (!key.getValue(kRecordValue, record)) {
            record = defaultHostInfo(computerName(), ::GetACP(), configuredPin(key));
            key.setValue(kRecordValue, record);
        }
    }
    return out.copyText(record);
}

int setScannerHostInfo(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string record, port;
    if (!splitHostInfoParams(params, record, port)) return ERROR_INVALID_PARAMETER;

    const std::string keyPath = recordKeyPath();
    RegistryKey64 key = openRecordKey(keyPath);
    RecordRollback rollback(keyPath, key, record);

    KmxClient client = KmxClient::forLocalComputer();
    if (!port.empty()) {
        int device = 0;
        const int found = findDeviceBehind(lookupHid, port, device);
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
    std::vector<int> devices;
    const int enumerated = enumerateHids(client, transport, devices);
    // Without a list of scanners, "no scanner refused it" would be a guess.
    if (enumerated != 0 && devices.empty())
        return rollback.restore(clientAnswerCode(enumerated));
    bool accepted = false;
    for (int device : devices) {
        const int opened = client.openHid(device);
        client.closeHid(device);
        if (opened == 0) accepted = true;
        if (opened == ERROR_DUP_NAME) return rollback.restore(ERROR_DUP_NAME);
    }
    if (devices.empty() || accepted) return rollback.keep();
    return rollback.restore(ERROR_GEN_FAILURE);
}

}  // namespace kmx

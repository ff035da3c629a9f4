// The simulated device-communication client library: the Kmx* functions over the devices of a
// scenario. Every function is journalled with its arguments and result.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comm/kmx_client_operations.h"
#include "fault.h"
#include "owners.h"
#include "journal.h"
#include "replies.h"
#include "world.h"

using kmxsim::Bytes;
using kmxsim::Device;
using kmxsim::DeviceKind;

namespace {

using Args = std::vector<std::uint32_t>;


// The section is built on the first call, so no constructor of its own runs while the DLL loads.
// It wraps a Windows critical section, which the thread that holds it may enter again.
kmxsim::Section& lock() {
    static kmxsim::Section section;
    return section;
}
// From the first KmxInitialize to the matching last KmxUninitialize: several clients of one
// process may have the library initialised at once.
std::unique_ptr<kmxsim::World> world;
// Successful KmxInitialize calls not yet undone. The world exists exactly while this is above
// zero, so change the two together and under the lock.
int initializeCount = 0;
// Not reset when the world goes, so an id is not handed out again after a re-initialisation. The
// first id is 1, which leaves 0 free to mean no client.
int lastClientId = 0;
HMODULE self = nullptr;  // this library, whose name carries the product's local id

// Pointers reach the exports as 32-bit slots, so the caller's address comes back whole only in a
// 32-bit process.
template <class T>
T* pointer(std::uint32_t value) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value));
}

// Null is written without quotes, which keeps it apart from the string "null". A text of 300
// characters is journalled as its first 120 followed by ...(300).
std::string quoted(std::uint32_t value) {
    if (!value) return "null";
    std::string text(pointer<const char>(value));
    if (text.size() > 120) text = text.substr(0, 120) + "...(" + std::to_string(text.size()) + ")";
    return "\"" + text + "\"";
}

// For a null address the count is ignored and nothing is read.
std::string hexOf(std::uint32_t address, std::uint32_t count) {
    return address ? kmxsim::toHex(pointer<const std::uint8_t>(address), count) : "null";
}

// Builds one journal line: Function(arg, arg, ...) -> result
class Call {
public:
    explicit Call(const char* function) : function_(function) {}
    Call& arg(const std::string& text) {
        args_ += (args_.empty() ? "" : ", ") + text;
        return *this;
    }
    // Goes through int, so 0xFFFFFFFF is journalled as -1.
    Call& num(std::uint32_t value) { return arg(std::to_string(static_cast<int>(value))); }
    // Hands the code back so that a handler can journal and return in one statement. A call left
    // by an exception never gets here; neverThrowing writes its line instead.
    int result(int code) {
        kmxsim::journalLine(function_ + "(" + args_ + ") -> " + std::to_string(code));
        return code;
    }
    const std::string& name() const { return function_; }

private:
    std::string function_;
    std::string args_;
};

// The name alone decides, which lets one handler serve three exports: KmxOpenScanner gives
// Scanner. A name with neither word counts as a printer function.
DeviceKind kindOfFunction(const std::string& name) {
    if (name.find("Scanner") != std::string::npos) return DeviceKind::Scanner;
    if (name.find("Hid") != std::string::npos) return DeviceKind::Hid;
    return DeviceKind::Printer;
}

// The device a call names, checked: a live client id and a device of the function's kind.
int deviceFor(Call& call, std::uint32_t client, std::uint32_t id, const Device*& device) {
    if (!world) return ERROR_NOT_READY;
    // KmxGetClientId counts from 1, so zero cannot be an id it gave out.
    if (client == 0) return ERROR_INVALID_HANDLE;
    device = world->findById(static_cast<int>(id));
    // An id of the wrong kind is answered like an unknown one: a scanner's id given to
    // KmxOpenPrinter yields ERROR_DEV_NOT_EXIST.
    if (!device || device->kind != kindOfFunction(call.name())) return ERROR_DEV_NOT_EXIST;
    // A zero from here tells the handler that the device is set and no failure is configured, so
    // it may go on to use the pointer.
    return world->injectedFailure(call.name(), device);
}

int enumSpecific(Call& call, const Args& a) {  // client, port, int* id
    call.num(a[0]).arg(quoted(a[1])).arg(a[2] ? "&id" : "null");
    if (!world) return call.result(ERROR_NOT_READY);
    if (!a[1] || !a[2]) return call.result(ERROR_INVALID_PARAMETER);
    if (int failure = world->injectedFailure(call.name(), nullptr)) return call.result(failure);
    // The port alone is not enough: a printer, a scanner and a HID device may share one port text,
    // and the kind taken from the function name picks among them.
    const Device* d = world->findByPort(kindOfFunction(call.name()), pointer<const char>(a[1]));
    // The caller's id is left as it was; it is written only on success.
    if (!d) return call.result(ERROR_UNKNOWN_PORT);
    *pointer<int>(a[2]) = d->id;
    return call.result(0);
}

int discovery(Call& call, const Args& a) {  // client, transport, text
    call.num(a[0]).arg(quoted(a[1])).arg(quoted(a[2]));
    if (!world) return call.result(ERROR_NOT_READY);
    if (int failure = world->injectedFailure(call.name(), nullptr)) return call.result(failure);
    // The stored subnets are read again for each discovery, so a changed setting takes effect
    // without reloading the library. A null transport is passed on as empty text.
    world->discover(a[1] ? pointer<const char>(a[1]) : "", kmxsim::storedRemoteSubnets(self));
    return call.result(0);
}

// No open state is kept. Closing runs the same checks as opening, so closing a device that was
// never opened also answers 0.
int openOrClose(Call& call, const Args& a) {  // client, device
    call.num(a[0]).num(a[1]);
    const Device* d = nullptr;
    if (int failure = deviceFor(call, a[0], a[1], d)) return call.result(failure);
    // Affects opening alone; KmxCloseHid on the same device still answers 0.
    if (call.name() == "KmxOpenHid" && d->refusesHostInfo) return call.result(ERROR_DUP_NAME);
    return call.result(0);
}

int exchange(Call& call, const Args& a) {  // client, device, command, count, reply, capacity, int*
    // Journalled ahead of the checks, so a refused exchange shows its command bytes too.
    call.num(a[0]).num(a[1]).arg(hexOf(a[2], a[3])).num(a[3]).num(a[5]);
    const Device* d = nullptr;
    if (int failure = deviceFor(call, a[0], a[1], d)) return call.result(failure);
    if (!a[2] || !a[4] || !a[6]) return call.result(ERROR_INVALID_PARAMETER);
    const Bytes command(pointer<const std::uint8_t>(a[2]),
                        pointer<const std::uint8_t>(a[2]) + a[3]);
    // From here on each outcome writes the length: zero without a reply, otherwise the reply's
    // full size. The earlier returns leave it untouched.
    std::uint32_t& length = *pointer<std::uint32_t>(a[6]);
    // The key must have the form the scenario parser stores, lower-case hex without spaces: bytes
    // 1B 43 are looked up as 1b43. A configured failure is found before any reply is considered,
    // so it wins over a raw reply for the same command.
    auto failed = d->commandFailures.find(kmxsim::toHex(command.data(), command.size()));
    if (failed != d->commandFailures.end()) {
        length = 0;
        return call.result(failed->second);
    }
    auto reply = kmxsim::replyTo(*d, command);
    if (!reply) {
        length = 0;
        return call.result(ERROR_INVALID_FUNCTION);
    }
    // Set before the capacity check so the caller learns the size it needs. With a 14-byte reply
    // and a capacity of 10, the length becomes 14, no byte is copied and the result is
    // ERROR_INSUFFICIENT_BUFFER.
    length = static_cast<std::uint32_t>(reply->size());
    if (reply->size() > a[5]) return call.result(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(pointer<void>(a[4]), reply->data(), reply->size());
    return call.result(0);
}

int getCache(Call& call, const Args& a) {  // client, device, buffer, capacity, int*
    call.num(a[0]).num(a[1]).num(a[3]);
    const Device* d = nullptr;
    if (int failure = deviceFor(call, a[0], a[1], d)) return call.result(failure);
    if (!d->connected) return call.result(ERROR_DEVICE_NOT_CONNECTED);
    const char cache[] = "status=ready";
    // sizeof counts the terminating zero, 13 bytes in all. With a null or shorter buffer nothing
    // is copied and the result is still 0, so the reported length is what tells the caller.
    if (a[2] && a[3] >= sizeof cache) std::memcpy(pointer<void>(a[2]), cache, sizeof cache);
    if (a[4]) *pointer<std::uint32_t>(a[4]) = sizeof cache;
    return call.result(0);
}

// A plain text search, not XML parsing: spaces inside the element or another letter case would not
// match.
bool namesMdnsName(std::uint32_t descriptor) {
    return descriptor && std::strstr(pointer<const char>(descriptor), "<Name>MdnsName</Name>");
}

int getString(Call& call, const Args& a) {  // client, device, descriptor, buffer, capacity, int*
    call.num(a[0]).num(a[1]).arg(quoted(a[2])).num(a[4]);
    const Device* d = nullptr;
    if (int failure = deviceFor(call, a[0], a[1], d)) return call.result(failure);
    // The buffer must be non-null even when only the size is wanted; such a caller passes a small
    // capacity instead.
    if (!namesMdnsName(a[2]) || !a[3] || !a[5]) return call.result(ERROR_INVALID_PARAMETER);
    const std::string name = world->friendlyName(*d);
    *pointer<std::uint32_t>(a[5]) = static_cast<std::uint32_t>(name.size() + 1);
    // The needed size is already stored by now. For the name Office it is 7, so a capacity of 6
    // fails with 7 in the caller's length.
    if (name.size() + 1 > a[4]) return call.result(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(pointer<void>(a[3]), name.c_str(), name.size() + 1);
    return call.result(0);
}

int setString(Call& call, const Args& a) {  // client, device, descriptor, value, length
    call.num(a[0]).num(a[1]).arg(quoted(a[2])).arg(quoted(a[3])).num(a[4]);
    const Device* d = nullptr;
    if (int failure = deviceFor(call, a[0], a[1], d)) return call.result(failure);
    // The length counts the terminating zero.
    if (!namesMdnsName(a[2]) || !a[3] || std::strlen(pointer<const char>(a[3])) + 1 != a[4])
        return call.result(ERROR_INVALID_PARAMETER);
    // The device is const here, so the change goes through the world, which getString also asks
    // for the name.
    world->setFriendlyName(*d, pointer<const char>(a[3]));
    return call.result(0);
}

int enumHids(Call& call, const Args& a) {  // client, transport, 0, callback
    call.num(a[0]).arg(quoted(a[1])).num(a[2]).arg(a[3] ? "callback" : "null");
    if (!world) return call.result(ERROR_NOT_READY);
    if (int failure = world->injectedFailure(call.name(), nullptr)) return call.result(failure);
    if (!a[3]) return call.result(ERROR_INVALID_PARAMETER);
    const std::string transport = a[1] ? pointer<const char>(a[1]) : "";
    using Callback = int(__cdecl*)(int, int);
    // The callback gets the client id and a device id. Its return value is not looked at, so it
    // cannot stop the enumeration, and finding no device still ends in 0.
    auto callback = reinterpret_cast<Callback>(static_cast<std::uintptr_t>(a[3]));
    for (const Device& d : world->scenario().devices)
        if (d.kind == DeviceKind::Hid && kmxsim::onTransport(d, transport))
            callback(static_cast<int>(a[0]), d.id);
    return call.result(0);
}

// Answers the exports that have no handler. Pointers are journalled as plain numbers too, and a
// device id among the arguments is not checked.
int generic(Call& call, const Args& a) {
    for (std::uint32_t value : a) call.num(value);
    if (!world) return call.result(ERROR_NOT_READY);
    return call.result(world->injectedFailure(call.name(), nullptr));
}

using Handler = int (*)(Call&, const Args&);

// The keys must equal the exported names, since a name not found here falls to generic without
// notice. Handlers index their arguments unchecked, so arityOf has to give each at least as many
// as it reads: exchange uses a[6] and needs seven.
const std::map<std::string, Handler>& handlers() {
    static const std::map<std::string, Handler> table = {
        {"KmxEnumSpecificPrinter", enumSpecific},
        {"KmxEnumSpecificScanner", enumSpecific},
        {"KmxEnumSpecificHid", enumSpecific},
        {"KmxDiscovery", discovery},
        {"KmxOpenPrinter", openOrClose},
        {"KmxOpenScanner", openOrClose},
        {"KmxOpenHid", openOrClose},
        {"KmxClosePrinter", openOrClose},
        {"KmxCloseScanner", openOrClose},
        {"KmxCloseHid", openOrClose},
        {"KmxExchangeBidiPrinter", exchange},
        {"KmxExchangeNpaPrinter", exchange},
        {"KmxExchangeDataScanner", exchange},
        {"KmxGetCachePrinter", getCache},
        {"KmxGetStringPrinter", getString},
        {"KmxSetStringPrinter", setString},
        {"KmxEnumHids", enumHids},
    };
    return table;
}

// Runs the body of an exported function. Nothing the library passes in may end its process: a
// failure inside is journalled and answered as ERROR_GEN_FAILURE.
template <class Body>
int neverThrowing(const char* function, Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        kmxsim::journalLine(std::string("error ") + function + ": " + e.what());
    } catch (...) {
        // Catches what does not derive from std::exception, which has no text to add.
        kmxsim::journalLine(std::string("error ") + function);
    }
    return ERROR_GEN_FAILURE;
}

int dispatch(const char* function, Args args) {
    // Runs before the lock is taken and outside neverThrowing.
    kmxsim::enterFunction(function);
    return neverThrowing(function, [&] {
        Call call(function);
        // Held through a pointer so the lock can be skipped for one function yet otherwise last
        // until the lambda ends, by return or by exception.
        std::unique_ptr<kmxsim::Held> held;
        // The enumeration's callback runs our caller's code: no lock is held around it.
        if (std::strcmp(function, "KmxEnumHids") != 0) held = std::make_unique<kmxsim::Held>(lock());
        auto handler = handlers().find(function);
        return handler != handlers().end() ? handler->second(call, args) : generic(call, args);
    });
}

// How many 32-bit arguments the library function of a table row takes.
enum class Kind {
    // These names must match the kinds in the client's table, because the export macros paste them
    // behind Kind::.
    CLIENT,
    CLIENT_IGNORING_FIRST,
    HAND_REGISTER,
    OPEN,
    CLOSE,
    DEVICE,
    JOB,
    HAND_DEVICE,
    LIBRARY,
    HAND_UNREGISTER,
    HAND_INSTALL,
    NO_FUNCTION
};
// The table's n leaves out the leading ids: a DEVICE row with n = 5 takes client, device and five
// more, which fills the seven slots. A larger result would make resize pad with zeros instead of
// passing real arguments.
constexpr std::size_t arityOf(Kind kind, std::size_t n) {
    switch (kind) {
        case Kind::CLIENT:
        case Kind::CLIENT_IGNORING_FIRST:
        case Kind::HAND_REGISTER:
            return n + 1;
        case Kind::OPEN:
        case Kind::CLOSE:
            // Client and device, whatever n says.
            return 2;
        case Kind::DEVICE:
        case Kind::JOB:
        case Kind::HAND_DEVICE:
            return n + 2;
        case Kind::LIBRARY:
            return n;
        case Kind::HAND_UNREGISTER:
            return 1;
        default:
            // HAND_INSTALL comes here: its export is journalled with empty parentheses.
            return 0;
    }
}

}  // namespace

#define KMXSIM_PARAMS                                                                         \
    std::uint32_t a1, std::uint32_t a2, std::uint32_t a3, std::uint32_t a4, std::uint32_t a5, \
        std::uint32_t a6, std::uint32_t a7
// Every row of the client's table becomes an export of that name, also the rows the client
// leaves out: the product's library has them all. Each reads seven argument
// slots and keeps as many as the function takes (cdecl: the caller owns the stack, so reading
// the unused slots is harmless).
#define KMXSIM_EXPORT_NO_FUNCTION(function, n)
// Trimming happens before dispatch, so neither handler nor journal sees an unused slot.
#define KMXSIM_EXPORT_ANY(kind, function, n)         \
    extern "C" int __cdecl function(KMXSIM_PARAMS) { \
        Args all = {a1, a2, a3, a4, a5, a6, a7};     \
        all.resize(arityOf(Kind::kind, n));          \
        return dispatch(#function, all);             \
    }
// A new kind needs an enumerator, a case in arityOf and a macro like these. Without the macro the
// build fails, but without the case the function silently gets no arguments.
#define KMXSIM_EXPORT_CLIENT(f, n) KMXSIM_EXPORT_ANY(CLIENT, f, n)
#define KMXSIM_EXPORT_CLIENT_IGNORING_FIRST(f, n) KMXSIM_EXPORT_ANY(CLIENT_IGNORING_FIRST, f, n)
#define KMXSIM_EXPORT_HAND_REGISTER(f, n) KMXSIM_EXPORT_ANY(HAND_REGISTER, f, n)
#define KMXSIM_EXPORT_OPEN(f, n) KMXSIM_EXPORT_ANY(OPEN, f, n)
#define KMXSIM_EXPORT_CLOSE(f, n) KMXSIM_EXPORT_ANY(CLOSE, f, n)
#define KMXSIM_EXPORT_DEVICE(f, n) KMXSIM_EXPORT_ANY(DEVICE, f, n)
#define KMXSIM_EXPORT_JOB(f, n) KMXSIM_EXPORT_ANY(JOB, f, n)
#define KMXSIM_EXPORT_HAND_DEVICE(f, n) KMXSIM_EXPORT_ANY(HAND_DEVICE, f, n)
#define KMXSIM_EXPORT_LIBRARY(f, n) KMXSIM_EXPORT_ANY(LIBRARY, f, n)
#define KMXSIM_EXPORT_HAND_UNREGISTER(f, n) KMXSIM_EXPORT_ANY(HAND_UNREGISTER, f, n)
#define KMXSIM_EXPORT_HAND_INSTALL(f, n) KMXSIM_EXPORT_ANY(HAND_INSTALL, f, n)
// Only kind, function and n matter here. The kind is glued to the macro name, so a NO_FUNCTION row
// expands to nothing.
#define KMXSIM_EXPORT(use, kind, method, function, n, closer) KMXSIM_EXPORT_##kind(function, n)
KMX_CLIENT_OPERATIONS(KMXSIM_EXPORT)

namespace {

int initialize() {
    kmxsim::Held held(lock());
    Call call("KmxInitialize");
    if (initializeCount == 0) {
        // Kept local until the checks pass. A failed start leaves world null and the count at
        // zero, and the next call loads afresh.
        auto loaded = std::make_unique<kmxsim::World>();
        if (!loaded->error().empty()) {
            kmxsim::journalLine("error " + loaded->error());
            ::SetLastError(ERROR_INVALID_DATA);
            return call.result(ERROR_INVALID_DATA);
        }
        // Asked of the new world because the global one is not set yet. The last error is cleared
        // here, whereas a scenario that fails to load leaves ERROR_INVALID_DATA there. Later
        // nested calls skip this check.
        if (int failure = loaded->injectedFailure("KmxInitialize", nullptr)) {
            ::SetLastError(0);
            return call.result(failure);
        }
        world = std::move(loaded);
    }
    ++initializeCount;
    return call.result(0);
}

int clientId(int* id, const char* server) {
    kmxsim::Held held(lock());
    Call call("KmxGetClientId");
    call.arg(id ? "&id" : "null")
        .arg(quoted(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(server))));
    if (!world) return call.result(ERROR_NOT_READY);
    if (int failure = world->injectedFailure("KmxGetClientId", nullptr))
        return call.result(failure);
    // Failed calls use up no number, as the counter moves only after this check.
    if (!id) return call.result(ERROR_INVALID_PARAMETER);
    *id = ++lastClientId;
    return call.result(0);
}

}  // namespace

// Defined by hand, so the client's table must not export this name as well.
extern "C" int __cdecl KmxInitialize() {
    kmxsim::enterFunction("KmxInitialize");
    return neverThrowing("KmxInitialize", [] { return initialize(); });
}

extern "C" int __cdecl KmxUninitialize() {
    kmxsim::enterFunction("KmxUninitialize");
    return neverThrowing("KmxUninitialize", [] {
        kmxsim::Held held(lock());
        // After two initialisations the first call here keeps the world and the second destroys
        // it. A surplus call leaves the count at zero and is still answered with 0.
        if (initializeCount > 0 && --initializeCount == 0) world.reset();
        return Call("KmxUninitialize").result(0);
    });
}

extern "C" int __cdecl KmxGetClientId(int* id, const char* server) {
    kmxsim::enterFunction("KmxGetClientId");
    return neverThrowing("KmxGetClientId", [&] { return clientId(id, server); });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // Thread notifications stay on: they free a thread's thread-local variables (and
    // DisableThreadLibraryCalls fails for a DLL with the run-time's static TLS directory).
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        // Done during the load, before a caller can reach any export.
        kmxsim::readFault();
    }
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_PROCESS_DETACH) {
        try {
            kmxsim::journalLine(reason == DLL_PROCESS_ATTACH ? "load" : "unload");
        } catch (...) {
            // A journal line is not worth refusing the load for.
        }
    }
    // Returning FALSE on attach would make the load fail.
    return TRUE;
}

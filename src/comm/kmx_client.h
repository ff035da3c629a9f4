// KmxClient: the one way to talk to printers and scanners. It finds the product's
// device-communication client library by a name derived from this library's own file name,
// loads it on first use, resolves every function by name at the moment of the call, and unloads
// it again when the last user is done. Three counted resources hide behind the operations: the
// loaded library, the client id the library hands out, and the devices this client has open.
//
// Operations return Win32-style numbers and never throw: 126 when the library cannot be loaded or
// initialised, 127 when it lacks the function, 1 when a handle call names a device this client has
// not opened, otherwise the library's own answer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "comm/kmx_client_operations.h"
#include "foundation/unique.h"

namespace kmx {

class KmxClient {
public:
    // Every argument crosses to the library as one 32-bit value: numbers, text, buffers,
    // out-variables, callbacks.
    struct Arg {
        std::uint32_t value;
        Arg(int v) : value(static_cast<std::uint32_t>(v)) {}
        Arg(unsigned v) : value(v) {}
        Arg(unsigned long v) : value(static_cast<std::uint32_t>(v)) {}
        Arg(std::nullptr_t) : value(0) {}
        template <class T>
        Arg(T* p) : value(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p))) {}
    };

    // Never loads the library and never fails. `keepLoaded`: the library stays loaded after its
    // last user and only the destructor unloads it.
    KmxClient(HMODULE libraryModule, const std::string& serverName, int keepLoaded);
    // For a client library of a given file name rather than one derived from a module.
    KmxClient(const std::string& libraryPath, const std::string& serverName, int keepLoaded);
    // The client every export uses: the client library derived from this library's own module
    // (foundation/own_module.h), on this computer, unloaded again after its last user.
    static KmxClient forLocalComputer();
    KmxClient(const KmxClient&) = delete;
    KmxClient& operator=(const KmxClient&) = delete;

    // Unloads the library whatever the counts; devices still open are not closed.
    virtual ~KmxClient();

#define KMX_DECLARE_CLIENT(method, n) virtual int method(KMX_ARGS_##n);
#define KMX_DECLARE_LIBRARY KMX_DECLARE_CLIENT
#define KMX_DECLARE_HAND_REGISTER KMX_DECLARE_CLIENT
#define KMX_DECLARE_CLIENT_IGNORING_FIRST(method, n) \
    virtual int method(Arg ignored KMX_MORE_ARGS_##n);
#define KMX_DECLARE_OPEN(method, n) virtual int method(int deviceId);
#define KMX_DECLARE_CLOSE KMX_DECLARE_OPEN
#define KMX_DECLARE_DEVICE(method, n) virtual int method(int deviceId KMX_MORE_ARGS_##n);
#define KMX_DECLARE_JOB KMX_DECLARE_DEVICE
#define KMX_DECLARE_HAND_DEVICE KMX_DECLARE_DEVICE
#define KMX_DECLARE_HAND_UNREGISTER(method, n) virtual int method();
#define KMX_DECLARE_HAND_INSTALL KMX_DECLARE_HAND_UNREGISTER
#define KMX_DECLARE_NO_FUNCTION KMX_DECLARE_HAND_UNREGISTER
#define KMX_DECLARE_IN(kind, method, n) KMX_DECLARE_##kind(method, n)
#define KMX_DECLARE_OUT(kind, method, n)
#define KMX_DECLARE(use, kind, method, function, n, closer) KMX_DECLARE_##use(kind, method, n)
    KMX_CLIENT_OPERATIONS(KMX_DECLARE)
#undef KMX_DECLARE

    // The client library's file name for a module: the four characters after the last backslash
    // of the module's file name, then "dvcm.dll" ("dvcm.dll" alone when the name is unavailable).
    static std::string libraryNameFor(HMODULE module);
    static std::string libraryNameFor(const std::string& ownFileName);

    const std::string& getLibraryPath() const {
        return libraryPath;
    }
    // For tests: what the client holds right now.
    unsigned getLibraryRefs() const {
        return libraryRefs;
    }
    unsigned getClientIdRefs() const {
        return clientIdRefs;
    }
    bool isLoaded() const {
        return static_cast<bool>(module);
    }
    std::size_t openDeviceCount();

private:
    struct HandleRecord {
        int deviceId;
        int clientId;  // the id the device was opened under
        int openCount;
    };

    int acquireLibrary();
    int releaseLibrary();
    int acquireClientId();
    int releaseClientId();
    // Both references for a call: 126 when the library cannot be had, the client id's own error
    // (with the library given back) when that cannot.
    int acquireForCall();
    void unloadLibrary();  // under libraryLock
    // Loads the client library by full path only: a full libraryPath as it is; otherwise the
    // file beside this library when there is one, else the one in the system folder. Null with
    // the last error set (126 when neither has it).
    HMODULE loadClientLibrary() const;
    FARPROC resolve(const char* function);

    bool findDevice(int deviceId, HandleRecord& record);
    void recordOpen(int deviceId, int clientId);
    void recordClose(int deviceId);

    template <class... A>
    int plainCall(const char* function, A... args);
    template <class... A>
    int handleCall(const char* function, int deviceId, A... args);
    template <class... A>
    int jobCall(const char* function, int (KmxClient::*closer)(int), int deviceId, A... args);
    template <class... A>
    int libraryCall(const char* function, A... args);
    int openCall(const char* function, int deviceId);
    int closeCall(const char* function, int deviceId);

    int clientId = 0;
    std::string serverName;
    std::string libraryPath;  // a full path, or the file name where the wide calls are stubs
    // This library's folder, with its trailing backslash (empty: unknown, the system folder
    // only), and the client library's name, in UTF-16; empty names where the wide calls are
    // stubs (95, 98, Me), which take the folder in the code page.
    std::wstring wideFolder;
    std::wstring wideName;
    std::string ownFolder;
    std::map<int, HandleRecord> devices;
    unsigned clientIdRefs = 0;
    CriticalSection clientIdLock;
    CriticalSection devicesLock;
    CriticalSection libraryLock;
    UniqueModule module;
    unsigned libraryRefs = 0;
    int keepLoaded;
};

// Device lookups: the device id behind a spooler port, with one discovery on "ALL_TRANSPORT"
// when the first enumeration fails. Each uses a client of its own. The result is the last
// enumeration's; callers set `*deviceId` to 0 first and take 0 afterwards as "no device".
int lookupPrinter(const std::string& port, int* deviceId);
int lookupScanner(const std::string& port, int* deviceId);
int lookupHid(const std::string& port, int* deviceId);

}  // namespace kmx

#include "comm/kmx_client.h"

#include <winnetwk.h>

#include <cstring>

#include "foundation/library_load.h"
#include "foundation/module_path.h"
#include "foundation/own_module.h"
#include "foundation/proc_address.h"

namespace kmx {

namespace {

template <class>
using U32 = std::uint32_t;

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return ::lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// The four characters of this library's file name, then "dvcm.dll".
template <class Text>
Text clientLibraryName(const Text& ownFileName) {
    static const char kSuffix[] = "dvcm.dll";
    Text name = ownFileName.substr(0, 4);
    name.append(kSuffix, kSuffix + sizeof kSuffix - 1);
    return name;
}

// `name` in `folder` (with its trailing backslash; empty: unknown), else in the system folder.
template <class Text>
HMODULE loadBesideOrFromSystem(const Text& folder, const Text& name) {
    if (!folder.empty()) {
        const Text beside = folder + name;
        if (HMODULE loaded = loadLibraryAt(beside)) return loaded;
        // Only a file that is not there sends the search on: a copy beside this library that
        // cannot be loaded (one of its own imports missing, say) is the answer.
        const DWORD error = ::GetLastError();
        if (!isMissingFile(error) || fileExists(beside)) {
            ::SetLastError(error);
            return nullptr;
        }
    }
    Text system;
    if (!systemLibraryPath(name, system)) return nullptr;
    return loadLibraryAt(system);
}

}  // namespace

KmxClient::KmxClient(HMODULE libraryModule, const std::string& serverName, int keepLoaded)
    : serverName(serverName), keepLoaded(keepLoaded) {
    // The folder from the wide name: the ANSI one turns every character outside the code page
    // into '?' (a user name in the temp folder), and nothing is found there. Only where the wide
    // call is a stub (95, 98, Me, whose file names are in the code page) the ANSI name serves.
    // A name cut at MAX_PATH may have lost part of its folder: then only the system folder is
    // asked.
    std::wstring wide;
    if (moduleFileName(libraryModule, wide)) {
        const std::wstring file = fileNameOf(wide);
        wideName = clientLibraryName(file);
        if (wide.size() < MAX_PATH) wideFolder.assign(wide, 0, wide.size() - file.size());
        return;
    }
    std::string ansi;
    const bool known = moduleFileName(libraryModule, ansi);
    const std::string file = known ? fileNameOf(ansi) : std::string();
    libraryPath = clientLibraryName(file);
    if (known && ansi.size() < MAX_PATH) ownFolder.assign(ansi, 0, ansi.size() - file.size());
}

KmxClient::KmxClient(const std::string& libraryPath, const std::string& serverName, int keepLoaded)
    : serverName(serverName), libraryPath(libraryPath), keepLoaded(keepLoaded) {}

KmxClient KmxClient::forLocalComputer() {
    return KmxClient(ownModule(), std::string(), 0);
}

KmxClient::~KmxClient() {
    Lock lock(libraryLock);
    unloadLibrary();
}

std::string KmxClient::libraryNameFor(HMODULE module) {
    std::string path;
    return libraryNameFor(moduleFileName(module, path) ? fileNameOf(path) : std::string());
}

std::string KmxClient::libraryNameFor(const std::string& ownFileName) {
    return clientLibraryName(ownFileName);
}

HMODULE KmxClient::loadClientLibrary() const {
    // By full path only, never by the bare name: Windows' search would ask the program's folder
    // (an installer's download folder), the current directory and PATH, and an installer runs
    // elevated. The client library belongs beside this library; the system folder is the one
    // other place a product may install it.
    if (isFullPath(libraryPath)) return loadLibraryAt(libraryPath);
    return wideName.empty() ? loadBesideOrFromSystem(ownFolder, libraryPath)
                            : loadBesideOrFromSystem(wideFolder, wideName);
}

// --- the three counted resources -------------------------------------------------------------

int KmxClient::acquireLibrary() {
    Lock lock(libraryLock);
    if (libraryRefs == 0 && !module) {
        UniqueModule loaded(loadClientLibrary());
        if (!loaded) return static_cast<int>(::GetLastError());
        auto initialize = findProc<int(__cdecl*)()>(loaded.get(), "KmxInitialize");
        if (!initialize || initialize() != 0) {
            const DWORD error = ::GetLastError();
            return error ? static_cast<int>(error) : ERROR_MOD_NOT_FOUND;  // `loaded` frees it
        }
        module = std::move(loaded);
    }
    ++libraryRefs;
    return 0;
}

int KmxClient::releaseLibrary() {
    Lock lock(libraryLock);
    if (libraryRefs > 0) --libraryRefs;
    if (libraryRefs == 0 && module && !keepLoaded) unloadLibrary();
    return 0;
}

void KmxClient::unloadLibrary() {
    if (!module) return;
    if (auto uninitialize = findProc<int(__cdecl*)()>(module.get(), "KmxUninitialize"))
        uninitialize();
    module.reset();
    libraryRefs = 0;
}

int KmxClient::acquireClientId() {
    // Resolved before the client-id lock is taken: resolving takes the library lock, and the
    // client's three locks are never held together.
    auto getClientId = procAs<int(__cdecl*)(int*, const char*)>(resolve("KmxGetClientId"));
    const int unresolved = getClientId ? 0 : static_cast<int>(::GetLastError());
    Lock lock(clientIdLock);
    const int server = checkServer();
    if (server != 0) return server;
    if (clientIdRefs == 0) {
        if (!getClientId) return unresolved;
        int id = 0;
        const int result = getClientId(&id, serverName.c_str());
        if (result != 0) {
            clientId = 0;
            return result;
        }
        clientId = id;
    }
    ++clientIdRefs;
    return 0;
}

int KmxClient::acquireForCall() {
    if (acquireLibrary() != 0) return ERROR_MOD_NOT_FOUND;
    const int acquired = acquireClientId();
    if (acquired != 0) releaseLibrary();  // give back exactly what was taken
    return acquired;
}

int KmxClient::releaseClientId() {
    Lock lock(clientIdLock);
    if (clientIdRefs > 0) --clientIdRefs;
    if (clientIdRefs == 0) clientId = 0;
    return 0;
}

FARPROC KmxClient::resolve(const char* function) {
    // Read under the lock, used after it: a caller that resolves holds a library reference, so
    // the module cannot go away meanwhile. Without a module there is nothing to resolve from
    // (GetProcAddress of null would search the program itself).
    HMODULE loaded;
    {
        Lock lock(libraryLock);
        loaded = module.get();
    }
    if (!loaded) {
        ::SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return ::GetProcAddress(loaded, function);
}

int KmxClient::checkServer() {
    if (serverName.empty()) return 0;
    char computer[16] = {};
    DWORD size = sizeof computer;
    if (::GetComputerNameA(computer, &size)) {
        const std::string own(computer);
        if (equalsIgnoringCase(serverName, own) || equalsIgnoringCase(serverName, "\\\\" + own))
            return 0;
    }
    std::string unc = serverName;
    if (unc[0] != '\\' && (unc.size() < 2 || unc[1] != '\\')) unc = "\\\\" + unc;

    std::string mprPath;
    if (!systemLibraryPath("mpr.dll", mprPath)) return static_cast<int>(::GetLastError());
    UniqueModule mpr(loadLibraryAt(mprPath));
    if (!mpr) return static_cast<int>(::GetLastError());
    using GetResourceInformation = DWORD(WINAPI*)(LPNETRESOURCEA, LPVOID, LPDWORD, LPSTR*);
    auto getInformation =
        findProc<GetResourceInformation>(mpr.get(), "WNetGetResourceInformationA");
    if (!getInformation) return static_cast<int>(::GetLastError());
    NETRESOURCEA resource = {};
    resource.dwScope = RESOURCE_GLOBALNET;
    resource.dwType = RESOURCETYPE_ANY;
    resource.lpRemoteName = &unc[0];
    char buffer[261];
    DWORD bufferSize = sizeof buffer;
    LPSTR system = nullptr;
    return static_cast<int>(getInformation(&resource, buffer, &bufferSize, &system));
}

// --- the device table --------------------------------------------------------------------------

bool KmxClient::findDevice(int deviceId, HandleRecord& record) {
    Lock lock(devicesLock);
    auto found = devices.find(deviceId);
    if (found == devices.end()) return false;
    record = found->second;
    return true;
}

void KmxClient::recordOpen(int deviceId, int openedUnder) {
    Lock lock(devicesLock);
    auto inserted = devices.emplace(deviceId, HandleRecord{deviceId, openedUnder, 1});
    if (!inserted.second) ++inserted.first->second.openCount;
}

void KmxClient::recordClose(int deviceId) {
    Lock lock(devicesLock);
    auto found = devices.find(deviceId);
    if (found != devices.end() && --found->second.openCount <= 0) devices.erase(found);
}

std::size_t KmxClient::openDeviceCount() {
    Lock lock(devicesLock);
    return devices.size();
}

// --- the kinds ---------------------------------------------------------------------------------

template <class... A>
int KmxClient::plainCall(const char* function, A... args) {
    if (const int refused = acquireForCall()) return refused;
    auto fn = procAs<int(__cdecl*)(int, U32<A>...)>(resolve(function));
    const int result = fn ? fn(clientId, args.value...) : ERROR_PROC_NOT_FOUND;
    releaseClientId();
    releaseLibrary();
    return result;
}

int KmxClient::openCall(const char* function, int deviceId) {
    if (const int refused = acquireForCall()) return refused;
    auto fn = procAs<int(__cdecl*)(int, int)>(resolve(function));
    const int openedUnder = clientId;
    const int result = fn ? fn(openedUnder, deviceId) : ERROR_PROC_NOT_FOUND;
    if (result == 0) {
        recordOpen(deviceId, openedUnder);  // both references stay until the matching close
        return 0;
    }
    releaseClientId();
    releaseLibrary();
    return result;
}

int KmxClient::closeCall(const char* function, int deviceId) {
    HandleRecord record;
    if (!findDevice(deviceId, record)) return ERROR_INVALID_FUNCTION;
    auto fn = procAs<int(__cdecl*)(int, int)>(resolve(function));
    int result = ERROR_PROC_NOT_FOUND;
    if (fn) {
        result = fn(record.clientId, deviceId);
        recordClose(deviceId);
    }
    releaseClientId();
    releaseLibrary();
    return result;
}

template <class... A>
int KmxClient::handleCall(const char* function, int deviceId, A... args) {
    HandleRecord record;
    if (!findDevice(deviceId, record)) return ERROR_INVALID_FUNCTION;
    auto fn = procAs<int(__cdecl*)(int, int, U32<A>...)>(resolve(function));
    if (!fn) return ERROR_PROC_NOT_FOUND;
    return fn(record.clientId, deviceId, args.value...);
}

template <class... A>
int KmxClient::jobCall(const char* function, int (KmxClient::*closer)(int), int deviceId,
                       A... args) {
    HandleRecord record;
    if (!findDevice(deviceId, record)) return ERROR_INVALID_FUNCTION;
    auto fn = procAs<int(__cdecl*)(int, int, U32<A>...)>(resolve(function));
    if (!fn) {
        (this->*closer)(deviceId);
        return ERROR_PROC_NOT_FOUND;
    }
    return fn(record.clientId, deviceId, args.value...);
}

template <class... A>
int KmxClient::libraryCall(const char* function, A... args) {
    if (acquireLibrary() != 0) return ERROR_MOD_NOT_FOUND;
    auto fn = procAs<int(__cdecl*)(U32<A>...)>(resolve(function));
    const int result = fn ? fn(args.value...) : ERROR_PROC_NOT_FOUND;
    releaseLibrary();
    return result;
}

// --- the table's generated operations ----------------------------------------------------------

#define KMX_DEFINE_CLIENT(method, function, n, closer) \
    int KmxClient::method(KMX_ARGS_##n) {              \
        return plainCall(#function KMX_NAMES_##n);     \
    }
#define KMX_DEFINE_CLIENT_IGNORING_FIRST(method, function, n, closer) \
    int KmxClient::method(Arg KMX_MORE_ARGS_##n) {                    \
        return plainCall(#function KMX_NAMES_##n);                    \
    }
#define KMX_DEFINE_LIBRARY(method, function, n, closer) \
    int KmxClient::method(KMX_ARGS_##n) {               \
        return libraryCall(#function KMX_NAMES_##n);    \
    }
#define KMX_DEFINE_OPEN(method, function, n, closer) \
    int KmxClient::method(int deviceId) {            \
        return openCall(#function, deviceId);        \
    }
#define KMX_DEFINE_CLOSE(method, function, n, closer) \
    int KmxClient::method(int deviceId) {             \
        return closeCall(#function, deviceId);        \
    }
#define KMX_DEFINE_DEVICE(method, function, n, closer)        \
    int KmxClient::method(int deviceId KMX_MORE_ARGS_##n) {   \
        return handleCall(#function, deviceId KMX_NAMES_##n); \
    }
#define KMX_DEFINE_JOB(method, function, n, closer)                            \
    int KmxClient::method(int deviceId KMX_MORE_ARGS_##n) {                    \
        return jobCall(#function, &KmxClient::closer, deviceId KMX_NAMES_##n); \
    }
// Written by hand: checkServer, above; the other hand-written rows are left out.
#define KMX_DEFINE_HAND_REGISTER(method, function, n, closer)
#define KMX_DEFINE_HAND_UNREGISTER(method, function, n, closer)
#define KMX_DEFINE_HAND_DEVICE(method, function, n, closer)
#define KMX_DEFINE_HAND_INSTALL(method, function, n, closer)
#define KMX_DEFINE_NO_FUNCTION(method, function, n, closer)
#define KMX_DEFINE_IN(kind, method, function, n, closer) \
    KMX_DEFINE_##kind(method, function, n, closer)
#define KMX_DEFINE_OUT(kind, method, function, n, closer)
#define KMX_DEFINE(use, kind, method, function, n, closer) \
    KMX_DEFINE_##use(kind, method, function, n, closer)
KMX_CLIENT_OPERATIONS(KMX_DEFINE)
#undef KMX_DEFINE

// --- device lookups ----------------------------------------------------------------------------

namespace {

int lookupDevice(int (KmxClient::*enumerate)(KmxClient::Arg, KmxClient::Arg),
                 const std::string& port, int* deviceId) {
    KmxClient client = KmxClient::forLocalComputer();
    int result = (client.*enumerate)(port.c_str(), deviceId);
    if (result != 0) {
        client.discovery("ALL_TRANSPORT", "");
        result = (client.*enumerate)(port.c_str(), deviceId);
    }
    return result;
}

}  // namespace

int lookupPrinter(const std::string& port, int* deviceId) {
    return lookupDevice(&KmxClient::enumSpecificPrinter, port, deviceId);
}
int lookupScanner(const std::string& port, int* deviceId) {
    return lookupDevice(&KmxClient::enumSpecificScanner, port, deviceId);
}
int lookupHid(const std::string& port, int* deviceId) {
    return lookupDevice(&KmxClient::enumSpecificHid, port, deviceId);
}

}  // namespace kmx

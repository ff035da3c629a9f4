/*
 * Loads the client library and calls its functions by name, either through a client made for a
 * single lookup or through one shared client held across a floor's run. holdRoundClient has to
 * come before roundClient, which otherwise ends the process, and releaseRoundClient drops the
 * client again. floorHoldsClient hands that pair to a row, which keeps the load and the free
 * outside the timing.
 */
#include "bare_client.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_library.h"

namespace kmxbench {

namespace {

template <class Fn>
Fn resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

BareClient::BareClient(const std::string& libraryPath)
    : module_(::LoadLibraryA(libraryPath.c_str())) {
    if (!module_) return;
    resolve<int(__cdecl*)()>(module_, "KmxInitialize")();
    resolve<int(__cdecl*)(int*, const char*)>(module_, "KmxGetClientId")(&clientId_, "");
}

BareClient::~BareClient() {
    if (!module_) return;
    // Has to run before FreeLibrary, while the function's code is still mapped.
    resolve<int(__cdecl*)()>(module_, "KmxUninitialize")();
    ::FreeLibrary(module_);
}

int bareLookup(const std::string& libraryPath, const char* enumFunction, const char* port) {
    BareClient client(libraryPath);
    int device = 0;
    client.call(enumFunction, port, &device);
    return device;
}

const char kClientLoadedPerCall[] =
    "the client library is loaded and freed within every call, so nothing of it stays loaded in "
    "the installer between calls";

namespace {

std::unique_ptr<BareClient>& heldClient() {
    static std::unique_ptr<BareClient> client;
    return client;
}

}  // namespace

BareClient& roundClient() {
    if (!heldClient()) {
        std::fprintf(stderr, "a floor used its client outside holdRoundClient\n");
        std::exit(1);
    }
    return *heldClient();
}

void holdRoundClient() {
    // The new client is built before reset destroys one already held.
    heldClient().reset(new BareClient(clientLibraryPath()));
}

void releaseRoundClient() {
    heldClient().reset();
}

Row& floorHoldsClient(Row& row) {
    return row.aroundFloor(holdRoundClient, releaseRoundClient);
}

}  // namespace kmxbench

// The client library driven directly, the way the library itself drives it: loaded for one
// use, initialised, a client id taken, every function resolved by name at its call, and
// uninitialised and freed at the end. The bare side of the device rows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "bench.h"

namespace kmxbench {

class BareClient {
public:
    explicit BareClient(const std::string& libraryPath);
    ~BareClient();
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    template <class... A>
    int call(const char* function, A... args) {
        using Fn = int(__cdecl*)(int, A...);
        auto fn =
            reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module_, function)));
        return fn ? fn(clientId_, args...) : ERROR_PROC_NOT_FOUND;
    }

private:
    HMODULE module_;
    int clientId_ = 0;
};

// The device behind `port` the way the library's lookup finds it: a client of its own.
int bareLookup(const std::string& libraryPath, const char* enumFunction, const char* port);

// Why the rows that reach the client library print the design's cost beside their floor.
extern const char kClientLoadedPerCall[];

// The floor's client of the client library at clientLibraryPath(): loaded by holdRoundClient
// before each run of a floor and freed by releaseRoundClient after it, so that nothing holds the
// client library while the export runs, as nothing does in an installer. A row whose floor uses
// it says so with floorHoldsClient.
BareClient& roundClient();
void holdRoundClient();
void releaseRoundClient();
Row& floorHoldsClient(Row& row);

}  // namespace kmxbench

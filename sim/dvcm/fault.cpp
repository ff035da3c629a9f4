#include "fault.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "owners.h"

namespace kmxsim {

namespace {

enum class Fault { None, Crash, Hang };

// Written once while the library loads, read by every call afterwards.
Fault fault = Fault::None;
char faultyFunction[64] = {};
std::atomic<bool> fired{false};

void hangUntilReleased() {
    const std::string name = "kmxsim.release." + std::to_string(::GetCurrentProcessId());
    kmxsim::OwnedHandle release(::CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
    if (release) ::WaitForSingleObject(release.get(), INFINITE);
}

}  // namespace

void readFault() {
    char setting[96] = {};
    const DWORD length = ::GetEnvironmentVariableA("KMX_SIM_FAULT", setting, sizeof setting);
    if (length == 0 || length >= sizeof setting) return;
    const char* colon = std::strrchr(setting, ':');
    if (!colon || colon == setting ||
        static_cast<std::size_t>(colon - setting) >= sizeof faultyFunction)
        return;
    const Fault kind = std::strcmp(colon + 1, "crash") == 0  ? Fault::Crash
                       : std::strcmp(colon + 1, "hang") == 0 ? Fault::Hang
                                                             : Fault::None;
    if (kind == Fault::None) return;
    std::memcpy(faultyFunction, setting, colon - setting);
    fault = kind;
}

void enterFunction(const char* function) {
    if (fault == Fault::None || std::strcmp(function, faultyFunction) != 0) return;
    if (fired.exchange(true)) return;
    if (fault == Fault::Hang) {
        hangUntilReleased();
        return;
    }
    // A volatile write through a pointer read back from volatile storage: the compiler can neither
    // see the null nor drop the write.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 0;
}

}  // namespace kmxsim

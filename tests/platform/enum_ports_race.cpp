// A bare program, using no code of the library: does the spooler's EnumPortsA survive another
// process adding and removing ports while it lists them?
//   enum_ports_race [sized|generous] [seconds]
// The program starts a copy of itself that adds and removes local ports (their registry values,
// as the local port monitor keeps them) as fast as it can, and meanwhile lists the ports in a loop:
// "sized" asks for the size with no buffer, then fills a buffer of that size; "generous" makes one
// call into a 64 KiB buffer. Every listing is checked: the count fits the buffer and every name
// points into it and ends inside it. Prints one line, and exits 0 when every listing was sound,
// 1 when a listing came back broken, 2 when EnumPortsA itself raised an access violation.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kPortsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports";

volatile LONG listings = 0;
volatile LONG insideCall = 0;

LONG CALLBACK onFault(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
    std::printf("access violation %s EnumPortsA after %ld sound listings\n",
                insideCall ? "inside" : "outside", listings);
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), insideCall ? 2 : 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

int change(DWORD seconds) {
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPortsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return 4;
    const DWORD end = ::GetTickCount() + seconds * 1000;
    for (int i = 0; ::GetTickCount() < end; ++i) {
        const std::string name = "KMXRACE_" + std::to_string(i % 8) + "_WITH_A_LONGER_NAME";
        if (i % 16 < 8)
            ::RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
        else
            ::RegDeleteValueA(key, name.c_str());
    }
    for (int i = 0; i < 8; ++i)
        ::RegDeleteValueA(key, ("KMXRACE_" + std::to_string(i) + "_WITH_A_LONGER_NAME").c_str());
    ::RegCloseKey(key);
    return 0;
}

bool sound(const std::vector<BYTE>& buffer, DWORD count) {
    if (count * sizeof(PORT_INFO_1A) > buffer.size()) return false;
    const char* begin = reinterpret_cast<const char*>(buffer.data());
    const char* end = begin + buffer.size();
    const auto* ports = reinterpret_cast<const PORT_INFO_1A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const char* name = ports[i].pName;
        if (name < begin || name >= end || !std::memchr(name, 0, end - name)) return false;
    }
    return true;
}

bool listOnce(bool generous) {
    DWORD needed = 0, count = 0;
    std::vector<BYTE> buffer(generous ? 64 * 1024 : 0);
    if (!generous) {
        ::InterlockedExchange(&insideCall, 1);
        ::EnumPortsA(nullptr, 1, nullptr, 0, &needed, &count);
        ::InterlockedExchange(&insideCall, 0);
        buffer.resize(needed);
    }
    ::InterlockedExchange(&insideCall, 1);
    const BOOL listed = ::EnumPortsA(nullptr, 1, buffer.data(), static_cast<DWORD>(buffer.size()),
                                     &needed, &count);
    ::InterlockedExchange(&insideCall, 0);
    // A list that grew between the size and the fill is no fault: it says so.
    if (!listed) return ::GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    return sound(buffer, count);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "sized";
    const DWORD seconds = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20;
    if (mode == "change") return change(seconds);

    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" change " + std::to_string(seconds);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION changer = {};
    if (!::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &changer))
        return 4;
    ::AddVectoredExceptionHandler(1, onFault);
    const bool generous = mode == "generous";
    int result = 0;
    while (::WaitForSingleObject(changer.hProcess, 0) == WAIT_TIMEOUT) {
        if (!listOnce(generous)) {
            std::printf("broken listing (%s) after %ld sound listings\n", mode.c_str(), listings);
            result = 1;
            break;
        }
        ::InterlockedIncrement(&listings);
    }
    ::WaitForSingleObject(changer.hProcess, INFINITE);
    ::CloseHandle(changer.hThread);
    ::CloseHandle(changer.hProcess);
    if (result == 0) std::printf("%ld sound listings (%s)\n", listings, mode.c_str());
    return result;
}

#include "integration/ports/p2p_port.h"

#include "binding/basicdll.h"
#include "contract/tagged.h"
#include "foundation/os_version.h"
#include "foundation/proc_address.h"
#include "windows/ansi_text.h"
#include "windows/failure_code.h"
#include "windows/spooler.h"

namespace kmx {

namespace {

const wchar_t kLocalPortMonitor[] = L",XcvMonitor Local Port";

using XcvData = BOOL(WINAPI*)(HANDLE, PCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);

}  // namespace

std::wstring p2pPortName(const std::string& system, const std::string& share) {
    // Each part on its own: a lead byte at the end of one must not swallow the backslash.
    return L"\\\\" + wideFromAnsi(system) + L"\\" + wideFromAnsi(share);
}

std::vector<BYTE> addPortInput(const std::wstring& port) {
    // The monitor reads the name up to its zero, and the zero is inside the count it is given.
    const BYTE* first = reinterpret_cast<const BYTE*>(port.c_str());
    return std::vector<BYTE>(first, first + (port.size() + 1) * sizeof(wchar_t));
}

int addPortOutcome(bool answered, DWORD lastError, DWORD status) {
    if (!answered) return failureCodeOf(lastError);
    if (status == ERROR_SUCCESS || status == ERROR_ALREADY_EXISTS) return ERROR_SUCCESS;
    return failureCodeOf(status);
}

int createP2PPort(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string system, share;
    getTag(params, "SYSTEMNAME", system);
    getTag(params, "SHARENAME", share);
    if (system.empty() || share.empty()) return ERROR_INVALID_PARAMETER;
    if (!OsVersion::instance().isWin2000OrLater()) return ERROR_NOT_SUPPORTED;
    const std::wstring portName = p2pPortName(system, share);
    // Cut to the monitor's limit it would name another port: refused whole instead.
    if (portName.size() > kMaxPortNameLength) return ERROR_FILENAME_EXCED_RANGE;
    std::vector<BYTE> input = addPortInput(portName);

    BOOL answered = FALSE;
    DWORD status = ERROR_SUCCESS, error = ERROR_SUCCESS;
    {
        UniquePrinter monitor = openPrinterW(kLocalPortMonitor, SERVER_ACCESS_ADMINISTER);
        BasicDll<DllHandler> spooler("winspool.drv");
        auto xcvData = procAs<XcvData>(spooler.getProcAddress("XcvDataW"));
        DWORD needed = 0;
        BYTE noOutput = 0;
        answered = xcvData(monitor.get(), L"AddPort", input.data(),
                           static_cast<DWORD>(input.size()), &noOutput, 0, &needed, &status);
        // Taken before the binding and the monitor are released, which may overwrite it.
        error = ::GetLastError();
    }
    return addPortOutcome(answered != FALSE, error, status);
}

}  // namespace kmx

#include "integration/ports/kmx_port.h"

#include <winspool.h>

#include <string>

#include "comm/kmx_client.h"
#include "contract/tagged.h"
#include "integration/ports/port_list.h"
#include "settings/localize.h"
#include "settings/registry_key64.h"
#include "settings/settings.h"
#include "windows/ansi_text.h"
#include "windows/failure_code.h"

namespace kmx {

int addPortKmx(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string port;
    getTag(params, "PORTNAME", port);
    return addMonitorPort(port);
}

int addMonitorPort(const std::string& port) {
    // Converted before the monitor is asked: a name that is no text of the code page (1113)
    // names no port it could make.
    const std::wstring widePort = wideFromAnsi(port);
    KmxClient client = KmxClient::forLocalComputer();
    // Lets the product's transport see locally attached devices before their port is made.
    client.discovery("LOCAL_TRANSPORT", "");

    // The scope key ends in a backslash; the path keeps both, as the product's monitor has always
    // been given it.
    RegistryKey64 silence = RegistryKey64::openOrCreate(
        Localize::getInstance().getScopeKey(Local) + "\\Settings", HKEY_LOCAL_MACHINE,
        kKeyWriteAccess);
    std::string model;
    Settings().getString("Runtime\\", "DefaultModelName", model, Local);
    std::string monitor = model + " Port";

    int outcome = ERROR_SUCCESS;
    for (int attempt = 1; attempt <= kAddPortAttempts; ++attempt) {
        silence.setValue("SilentAddPort", 1ul);
        const BOOL asked = ::AddPortA(nullptr, nullptr, &monitor[0]);
        // Without a port to look for, the monitor's own answer is all there is to go by: a
        // refusal (or no such monitor) is not a port made.
        if (port.empty()) {
            if (!asked) outcome = failureCodeOf(::GetLastError());
            break;
        }
        if (portExists(widePort)) {
            outcome = ERROR_SUCCESS;
            break;
        }
        outcome = ERROR_UNKNOWN_PORT;
        // No pause once the last request has been answered.
        if (attempt < kAddPortAttempts) ::Sleep(kAddPortPauseMs);
    }
    return outcome;
}

}  // namespace kmx

#include "integration/printing/remote_system.h"

#include <windows.h>
#include <winnetwk.h>

#include <memory>

#include "binding/basicdll.h"
#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "foundation/proc_address.h"
#include "windows/ansi_text.h"

namespace kmx {

namespace {

// The first block asked with; most descriptions fit.
constexpr DWORD kDescriptionBytes = 261;

// The name with its letters A-Z lower-cased, character by character in the code page: folded
// byte by byte, the second byte of a double-byte character (932: 0x83 0x41) would be taken for
// an ASCII capital and the name would become another (0x83 0x61).
std::string lowerCasedName(const std::string& name) {
    std::wstring wide = wideFromAnsi(name);
    for (wchar_t& c : wide)
        if (c >= L'A' && c <= L'Z') c += L'a' - L'A';
    return ansiFromWide(wide);
}

}  // namespace

RemoteSystem::RemoteSystem(const std::string& systemName)
    : systemName(lowerCasedName(systemName)) {}

int RemoteSystem::verifyShare(const std::string& shareName) const {
    return checkPrinterResource("\\\\" + systemName + "\\" + shareName);
}

int checkPrinterResource(const std::string& uncName) {
    std::string remoteName = uncName;
    NETRESOURCEA resource = {};
    resource.lpRemoteName = &remoteName[0];
    LPSTR systemPart = nullptr;

    BasicDll<DllHandler> mpr("mpr.dll");
    using GetResourceInformation = DWORD(WINAPI*)(LPNETRESOURCEA, LPVOID, LPDWORD, LPSTR*);
    auto getInformation =
        procAs<GetResourceInformation>(mpr.getProcAddress("WNetGetResourceInformationA"));
    // NETRESOURCEA first, then the strings it points to; new[] aligns the block for the record.
    // A long description does not fit the first block: the provider says how big it must be,
    // and asking again only helps while it wants more than it was last given.
    DWORD size = kDescriptionBytes, given = 0;
    std::unique_ptr<char[]> block;
    DWORD answer = ERROR_MORE_DATA;
    while (answer == ERROR_MORE_DATA && size > given) {
        given = size;
        block.reset(new char[given]());
        answer = getInformation(&resource, block.get(), &size, &systemPart);
    }
    if (answer == ERROR_SUCCESS &&
        reinterpret_cast<const NETRESOURCEA*>(block.get())->dwType != RESOURCETYPE_PRINT)
        return ERROR_BAD_DEV_TYPE;
    return static_cast<int>(answer);
}

int verifySharedPrinter(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string system, share;
    if (!getTag(params, "SYSTEMNAME", system) || !getTag(params, "SHARENAME", share))
        return ERROR_INVALID_PARAMETER;
    return RemoteSystem(system).verifyShare(share);
}

}  // namespace kmx

/* A stand-in for the product's port monitor: a real MONITOR2 port monitor that the spooler loads
 * for every monitor name registered with this DLL as its driver. Each registered name is one
 * monitor whose behaviour and record live in its own registry key,
 * HKLM\System\CurrentControlSet\Control\Print\Monitors\<name>, so tests configure it before a
 * call and read what happened afterwards (the spooler hands monitors no usable registry API here,
 * so the plain registry is used at absolute paths).
 *
 * Configuration, written by the test:
 *   Self              REG_SZ     the monitor's own name (the spooler does not tell a monitor its
 *                                name when it enumerates ports)
 *   CreatePort        REG_SZ     the port an AddPort request creates
 *   CreateOnRequest   REG_DWORD  the first request that creates it (1 = the first; 0 = never)
 *   SilentAddPortKey  REG_SZ     key below HKLM (64-bit view) holding "SilentAddPort"
 *   ClearSilentAddPort REG_DWORD nonzero: set "SilentAddPort" to 0 after reading it
 *   RefuseAddPort     REG_DWORD  nonzero: every AddPort request is recorded, then refused with
 *                                this error
 * Record, written by the monitor:
 *   Requests          REG_DWORD  AddPort requests so far
 *   Request<n>        REG_BINARY four DWORDs: SilentAddPort seen (0xFFFFFFFF: none), tick count,
 *                                1 when the server name was null, the owner window
 *   Ports\<port>                 one subkey per port the monitor has */
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#define MONITORS_KEY L"System\\CurrentControlSet\\Control\\Print\\Monitors\\"
#define NAME_CHARS 256

typedef struct {
    WCHAR name[NAME_CHARS];
} Instance;

/* Opens, never creates: a monitor whose key a test has removed must not bring it back (the
 * spooler may keep the monitor loaded in a process after its registration is gone). */
static HKEY openOwnKey(const Instance *self, const WCHAR *below, REGSAM access)
{
    WCHAR path[2 * NAME_CHARS + 64];
    HKEY key = NULL;
    swprintf(path, sizeof path / sizeof path[0], L"%ls%ls%ls", MONITORS_KEY, self->name, below);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, access, &key)) return NULL;
    return key;
}

static DWORD readNumber(HKEY key, const WCHAR *name, DWORD fallback)
{
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key, name, NULL, &type, (BYTE *)&value, &size) || type != REG_DWORD)
        return fallback;
    return value;
}

static BOOL readText(HKEY key, const WCHAR *name, WCHAR *out, DWORD chars)
{
    DWORD size = chars * sizeof(WCHAR), type = 0;
    memset(out, 0, size);
    if (RegQueryValueExW(key, name, NULL, &type, (BYTE *)out, &size) || type != REG_SZ) return FALSE;
    out[chars - 1] = 0;
    return TRUE;
}

/* The flag as the installer left it; with ClearSilentAddPort set, reset to 0 afterwards, so that
 * the next request shows whether it was set again. */
static DWORD silentAddPortSeen(HKEY config)
{
    WCHAR path[512];
    HKEY key = NULL;
    DWORD seen, zero = 0;
    if (!readText(config, L"SilentAddPortKey", path, 512)) return 0xFFFFFFFF;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_SET_VALUE | KEY_WOW64_64KEY,
                      &key))
        return 0xFFFFFFFF;
    seen = readNumber(key, L"SilentAddPort", 0xFFFFFFFF);
    if (readNumber(config, L"ClearSilentAddPort", 0))
        RegSetValueExW(key, L"SilentAddPort", 0, REG_DWORD, (const BYTE *)&zero, sizeof zero);
    RegCloseKey(key);
    return seen;
}

static BOOL WINAPI addPort(HANDLE monitor, LPWSTR server, HWND window, LPWSTR monitorName)
{
    const Instance *self = (const Instance *)monitor;
    HKEY config = openOwnKey(self, L"", KEY_ALL_ACCESS);
    DWORD request, entry[4], refusal;
    WCHAR valueName[32], port[NAME_CHARS];
    (void)monitorName;
    if (!config) return FALSE;
    request = readNumber(config, L"Requests", 0) + 1;
    RegSetValueExW(config, L"Requests", 0, REG_DWORD, (const BYTE *)&request, sizeof request);
    entry[0] = silentAddPortSeen(config);
    entry[1] = GetTickCount();
    entry[2] = server == NULL;
    entry[3] = (DWORD)(ULONG_PTR)window;
    swprintf(valueName, 32, L"Request%lu", request);
    RegSetValueExW(config, valueName, 0, REG_BINARY, (const BYTE *)entry, sizeof entry);

    DWORD createOn = readNumber(config, L"CreateOnRequest", 0);
    if (createOn != 0 && request >= createOn && readText(config, L"CreatePort", port, NAME_CHARS)) {
        WCHAR below[3 * NAME_CHARS + 64];
        HKEY created;
        swprintf(below, sizeof below / sizeof below[0], L"%ls%ls\\Ports\\%ls", MONITORS_KEY,
                 self->name, port);
        if (!RegCreateKeyExW(HKEY_LOCAL_MACHINE, below, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &created,
                             NULL))
            RegCloseKey(created);
    }
    refusal = readNumber(config, L"RefuseAddPort", 0);
    RegCloseKey(config);
    if (refusal) {
        SetLastError(refusal);
        return FALSE;
    }
    return TRUE;
}

/* The names of the monitor's ports, in one block of NAME_CHARS-character slots from the heap
 * (free it with HeapFree); null with *count 0 when it has none. */
static WCHAR *portNames(const Instance *self, DWORD *count)
{
    HKEY ports = openOwnKey(self, L"\\Ports", KEY_READ);
    WCHAR *names = NULL;
    DWORD subkeys = 0, i;
    *count = 0;
    if (!ports) return NULL;
    if (!RegQueryInfoKeyW(ports, NULL, NULL, NULL, &subkeys, NULL, NULL, NULL, NULL, NULL, NULL,
                          NULL) && subkeys > 0)
        names = HeapAlloc(GetProcessHeap(), 0, (SIZE_T)subkeys * NAME_CHARS * sizeof(WCHAR));
    for (i = 0; names && i < subkeys; ++i) {
        DWORD chars = NAME_CHARS;
        if (RegEnumKeyExW(ports, i, names + i * NAME_CHARS, &chars, NULL, NULL, NULL, NULL)) break;
    }
    *count = names ? i : 0;
    RegCloseKey(ports);
    return names;
}

/* Level 1 or 2 records first, their strings packed from the end of the buffer. */
static BOOL WINAPI enumPorts(HANDLE monitor, LPWSTR server, DWORD level, LPBYTE buffer,
                             DWORD size, LPDWORD needed, LPDWORD returned)
{
    const Instance *self = (const Instance *)monitor;
    WCHAR *names;
    DWORD count = 0, total, recordSize, i;
    const DWORD ownNameBytes = (DWORD)(wcslen(self->name) + 1) * sizeof(WCHAR);
    (void)server;
    *returned = 0;
    if (level != 1 && level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    names = portNames(self, &count);
    recordSize = level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
    total = count * recordSize;
    for (i = 0; i < count; ++i) {
        total += (DWORD)(wcslen(names + i * NAME_CHARS) + 1) * sizeof(WCHAR);
        /* level 2: the monitor's name serves as monitor and description (the spooler copies
         * both and must not be handed a null one) */
        if (level == 2) total += 2 * ownNameBytes;
    }
    *needed = total;
    if (total > size || (!buffer && total > 0)) {
        HeapFree(GetProcessHeap(), 0, names);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    {
        BYTE *strings = buffer + total;
        for (i = 0; i < count; ++i) {
            const WCHAR *name = names + i * NAME_CHARS;
            DWORD bytes = (DWORD)(wcslen(name) + 1) * sizeof(WCHAR);
            strings -= bytes;
            memcpy(strings, name, bytes);
            if (level == 1) {
                ((PORT_INFO_1W *)buffer)[i].pName = (LPWSTR)strings;
            } else {
                PORT_INFO_2W *record = &((PORT_INFO_2W *)buffer)[i];
                record->pPortName = (LPWSTR)strings;
                strings -= ownNameBytes;
                memcpy(strings, self->name, ownNameBytes);
                record->pMonitorName = (LPWSTR)strings;
                strings -= ownNameBytes;
                memcpy(strings, self->name, ownNameBytes);
                record->pDescription = (LPWSTR)strings;
                record->fPortType = PORT_TYPE_WRITE;
                record->Reserved = 0;
            }
        }
    }
    HeapFree(GetProcessHeap(), 0, names);
    *returned = count;
    return TRUE;
}

static BOOL WINAPI deletePort(HANDLE monitor, LPWSTR server, HWND window, LPWSTR port)
{
    const Instance *self = (const Instance *)monitor;
    HKEY ports = openOwnKey(self, L"\\Ports", KEY_ALL_ACCESS);
    LONG status;
    (void)server;
    (void)window;
    if (!ports) return FALSE;
    status = RegDeleteKeyW(ports, port);
    RegCloseKey(ports);
    SetLastError(status);
    return status == ERROR_SUCCESS;
}

static void WINAPI shutdownMonitor(HANDLE monitor)
{
    HeapFree(GetProcessHeap(), 0, monitor);
}

static MONITOR2 functions;

LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor)
{
    Instance *self = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *self);
    if (!self || !readText((HKEY)init->hckRegistryRoot, L"Self", self->name, NAME_CHARS)) {
        HeapFree(GetProcessHeap(), 0, self);
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    functions.cbSize = sizeof functions;
    functions.pfnEnumPorts = enumPorts;
    functions.pfnAddPort = addPort;
    functions.pfnDeletePort = deletePort;
    functions.pfnShutdown = shutdownMonitor;
    *monitor = self;
    return &functions;
}

/* A network provider for tests: an mpr.dll that answers WNetGetResourceInformationA as the test
 * configures it, through the environment of the calling process, and records what it was asked.
 *   KMX_MPR_RESULT   the answer (decimal; unset: 0)
 *   KMX_MPR_TYPE     the dwType of the record written on success (decimal; unset: 2, a printer)
 *   KMX_MPR_NEEDED   the bytes the record and its strings need (decimal; unset: any buffer fits):
 *                    a smaller buffer is answered ERROR_MORE_DATA with this size, as Windows does
 *   KMX_MPR_JOURNAL  a file that gets one line per call:
 *                    <remote name>|<buffer size>|<scope>,<type>,<usage>,<display type>|<other
 *                    pointers set: 0 or 1>
 * Loaded only by processes that have mpr overridden to the native DLL beside their program. */
#include <windows.h>
#include <winnetwk.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static DWORD numberFromEnvironment(const char *name, DWORD fallback)
{
    char text[32];
    DWORD got = GetEnvironmentVariableA(name, text, sizeof text);
    if (got == 0 || got >= sizeof text) return fallback;
    return (DWORD)strtoul(text, NULL, 10);
}

static void record(const NETRESOURCEA *resource, DWORD size)
{
    char path[MAX_PATH];
    DWORD got = GetEnvironmentVariableA("KMX_MPR_JOURNAL", path, sizeof path);
    if (got == 0 || got >= sizeof path) return;
    FILE *journal = fopen(path, "ab");
    if (!journal) return;
    fprintf(journal, "%s|%lu|%lu,%lu,%lu,%lu|%d\n",
            resource->lpRemoteName ? resource->lpRemoteName : "(null)", size, resource->dwScope,
            resource->dwType, resource->dwUsage, resource->dwDisplayType,
            resource->lpLocalName || resource->lpComment || resource->lpProvider ? 1 : 0);
    fclose(journal);
}

DWORD WINAPI WNetGetResourceInformationA(LPNETRESOURCEA resource, LPVOID buffer, LPDWORD size,
                                         LPSTR *system)
{
    DWORD answer = numberFromEnvironment("KMX_MPR_RESULT", 0);
    record(resource, size ? *size : 0);
    if (system) *system = NULL;
    DWORD needed = numberFromEnvironment("KMX_MPR_NEEDED", 0);
    if (needed != 0 && size && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (answer == ERROR_MORE_DATA) {
        *size = 1024; /* what a long description would need */
        return answer;
    }
    if (answer == ERROR_SUCCESS) {
        NETRESOURCEA *found = (NETRESOURCEA *)buffer;
        memset(found, 0, sizeof *found);
        found->dwScope = RESOURCE_GLOBALNET;
        found->dwType = numberFromEnvironment("KMX_MPR_TYPE", RESOURCETYPE_PRINT);
        found->dwDisplayType = RESOURCEDISPLAYTYPE_SHARE;
    }
    return answer;
}

/* A planted library: a stand-in put where a search by bare name would find it (the program's
 * folder, the current directory, a folder on PATH). It exports nothing the library asks for, so a
 * load of it fails the library's call (126); and it appends one line, its own path, to the file
 * that KMX_PLANTED_JOURNAL names whenever a process loads it, so a test sees every load. */
#include <windows.h>

#include <stdio.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        char journal[MAX_PATH], path[MAX_PATH] = {0};
        DWORD got = GetEnvironmentVariableA("KMX_PLANTED_JOURNAL", journal, sizeof journal);
        if (got > 0 && got < sizeof journal) {
            FILE *out = fopen(journal, "ab");
            GetModuleFileNameA(self, path, sizeof path - 1);
            if (out) {
                fprintf(out, "%s\n", path);
                fclose(out);
            }
        }
    }
    return TRUE;
}

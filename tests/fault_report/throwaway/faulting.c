/* A program that faults on purpose, for the check that a fault report fails a test:
 *   faulting none                 returns 0
 *   faulting thread               a worker thread faults while the main thread returns 0
 *   faulting main                 the main thread faults
 *   faulting child NAME MODE      runs a copy of itself named NAME.exe in MODE, then returns 0
 *                                 whatever the copy did */
#include <windows.h>
#include <stdio.h>
#include <string.h>

static DWORD WINAPI faultNow(void *unused)
{
    (void)unused;
    *(volatile int *)0 = 1;
    return 0;
}

static int runCopy(const char *name, const char *mode)
{
    char self[MAX_PATH], copy[MAX_PATH], line[3 * MAX_PATH];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    strcpy(copy, self);
    strcpy(strrchr(copy, '\\') + 1, name);
    strcat(copy, ".exe");
    if (!CopyFileA(self, copy, FALSE)) return 1;
    snprintf(line, sizeof line, "\"%s\" %s", copy, mode);
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION child;
    if (CreateProcessA(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child)) {
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    DeleteFileA(copy);
    return 0;
}

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "none";
    if (strcmp(mode, "thread") == 0) {
        CreateThread(NULL, 0, faultNow, NULL, 0, NULL);
        Sleep(3000);  /* the debugger reports the fault meanwhile; the exit status stays 0 */
    } else if (strcmp(mode, "main") == 0) {
        faultNow(NULL);
    } else if (strcmp(mode, "child") == 0 && argc > 3) {
        return runCopy(argv[2], argv[3]);
    }
    return 0;
}

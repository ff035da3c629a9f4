/* Prints the version resource of the library named on the command line, one "key: value" line
   each, as Windows reads it (GetFileVersionInfoA / VerQueryValueA); exit 1 when it has none.
   With --os instead, prints the Windows version this process runs as: RtlGetVersion's
   (the real one, "major.minor.build") and the service pack GetVersionExA reports. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char *const kStrings[] = {"FileVersion", "ProductVersion", "FileDescription",
                                       "LegalCopyright", "ProductName", "OriginalFilename"};

/* WINAPI must match the real function: on 32-bit x86 a wrong calling convention would unbalance
   the stack. The LONG is an NTSTATUS, where 0 is success. */
typedef LONG(WINAPI *RtlGetVersionFn)(OSVERSIONINFOW *);

/* The result becomes main's exit status: 1, with nothing printed, when RtlGetVersion cannot be
   found or fails. */
static int printOsVersion(void)
{
    OSVERSIONINFOW real;
    memset(&real, 0, sizeof real);
    real.dwOSVersionInfoSize = sizeof real;
    RtlGetVersionFn rtlGetVersion =
        (RtlGetVersionFn)(void *)GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
    if (!rtlGetVersion || rtlGetVersion(&real) != 0) return 1;
    OSVERSIONINFOA reported;
    memset(&reported, 0, sizeof reported);
    reported.dwOSVersionInfoSize = sizeof reported;
    GetVersionExA(&reported);
    /* Windows 7 with its service pack gives "6.1.7601 Service Pack 1". The "-" keeps a second
       field on the line when the service pack text is empty. */
    printf("%lu.%lu.%lu %s\n", (unsigned long)real.dwMajorVersion, (unsigned long)real.dwMinorVersion,
           (unsigned long)real.dwBuildNumber, reported.szCSDVersion[0] ? reported.szCSDVersion : "-");
    return 0;
}

int main(int argc, char **argv)
{
    /* Tested before the general case, since --os also makes argc 2 and would otherwise be taken
       for a library path. */
    if (argc == 2 && strcmp(argv[1], "--os") == 0) return printOsVersion();
    if (argc != 2) {
        fprintf(stderr, "usage: kmxversion LIBRARY\n");
        return 2;
    }
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0) {
        printf("no version resource: %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    char *block = malloc(size);
    if (!block || !GetFileVersionInfoA(argv[1], 0, size, block)) {
        printf("no version resource: %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    /* This pointer, like value below, is set to point into block, so block must stay allocated
       until the last line is printed. */
    VS_FIXEDFILEINFO *fixed = NULL;
    UINT length = 0;
    if (VerQueryValueA(block, "\\", (void **)&fixed, &length) && length >= sizeof *fixed) {
        printf("fixed file version: %lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
               (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS),
               (unsigned long)LOWORD(fixed->dwFileVersionLS));
        printf("fixed product version: %lu.%lu.%lu.%lu\n",
               (unsigned long)HIWORD(fixed->dwProductVersionMS), (unsigned long)LOWORD(fixed->dwProductVersionMS),
               (unsigned long)HIWORD(fixed->dwProductVersionLS), (unsigned long)LOWORD(fixed->dwProductVersionLS));
    }
    for (size_t i = 0; i < sizeof kStrings / sizeof kStrings[0]; ++i) {
        char query[64];
        char *value = NULL;
        /* The longest query, the one for OriginalFilename, takes 41 characters and a terminator,
           so it fits in 64. A longer name in kStrings needs this checked again. */
        snprintf(query, sizeof query, "\\StringFileInfo\\040904b0\\%s", kStrings[i]);
        if (VerQueryValueA(block, query, (void **)&value, &length) && length > 0)
            printf("%s: %s\n", kStrings[i], value);
    }
    free(block);
    return 0;
}

/* kmxswaplibrary PLUGIN LIBRARY OUT: writes OUT, a copy of the NSIS plugin PLUGIN that carries
 * LIBRARY instead of the library it was built with (its KMXLIBRARY resource). Exit status 0, or 1
 * with what failed. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static int fail(const char *what, const char *path)
{
    fprintf(stderr, "kmxswaplibrary: %s %s: Windows error %lu\n", what, path, GetLastError());
    return 1;
}

/* The whole file at PATH in a new malloc'd block, its size in SIZE; null when it cannot be read. */
static void *read_whole(const char *path, DWORD *size)
{
    void *bytes = NULL;
    DWORD got = 0;
    HANDLE in = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (in == INVALID_HANDLE_VALUE) return NULL;
    *size = GetFileSize(in, NULL);
    if (*size != INVALID_FILE_SIZE) bytes = malloc(*size ? *size : 1);
    if (bytes && !(ReadFile(in, bytes, *size, &got, NULL) && got == *size)) {
        free(bytes);
        bytes = NULL;
    }
    CloseHandle(in);
    return bytes;
}

int main(int argc, char **argv)
{
    DWORD size = 0;
    void *library;
    HANDLE update;
    BOOL updated;
    if (argc != 4) {
        fprintf(stderr, "usage: kmxswaplibrary PLUGIN LIBRARY OUT\n");
        return 2;
    }
    library = read_whole(argv[2], &size);
    if (!library) return fail("cannot read", argv[2]);
    if (!CopyFileA(argv[1], argv[3], FALSE)) return fail("cannot copy to", argv[3]);
    update = BeginUpdateResourceA(argv[3], FALSE);
    if (!update) return fail("cannot update", argv[3]);
    updated = UpdateResourceA(update, (LPCSTR)RT_RCDATA, "KMXLIBRARY",
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), library, size);
    free(library);
    if (!EndUpdateResourceA(update, !updated) || !updated) return fail("cannot write", argv[3]);
    return 0;
}

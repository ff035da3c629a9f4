/* The local printers as the spooler's wide calls give them, one line each:
   <name>|<share name>|<attributes>, the names as hex of their UTF-16 units (four digits each),
   so that any text is read back exactly whatever the process's code page. */
#include <windows.h>
#include <winspool.h>
#include <stdio.h>
#include <stdlib.h>

static void printHex(const wchar_t* text) {
    if (text)
        for (; *text; ++text) printf("%04x", (unsigned)*text);
}

int main(void) {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, NULL, 2, NULL, 0, &needed, &count);
    if (needed == 0) return 0;
    BYTE* buffer = malloc(needed);
    if (!buffer || !EnumPrintersW(PRINTER_ENUM_LOCAL, NULL, 2, buffer, needed, &needed, &count))
        return 1;
    const PRINTER_INFO_2W* printers = (const PRINTER_INFO_2W*)buffer;
    for (DWORD i = 0; i < count; ++i) {
        printHex(printers[i].pPrinterName);
        printf("|");
        printHex(printers[i].pShareName);
        printf("|%lu\n", (unsigned long)printers[i].Attributes);
    }
    free(buffer);
    return 0;
}

// Sharing a local printer object so that other computers can connect to it.
#pragma once

#include <string>

namespace kmx {

// SharePrinter: <PRINTOBJECTNAME> and <SHARENAME>, both present and non-empty (87 otherwise);
// 50 before Windows 2000 or outside the NT family, without touching the spooler.
int sharePrinter(const char* params);

// Gives the printer the share name and the shared attribute in one level-2 write that changes
// nothing else: the record is read and written through the wide spooler calls, so every field
// comes back as it was in any language, and the security descriptor is left as it is. Both
// names are read in the ANSI code page (1113 when either is not text there, before the spooler
// is asked). 0; raises Win32Exception with the spooler's error when the printer cannot be opened,
// read or written, except that a printer name the spooler refuses as a parameter answers 1801.
int setPrinterShared(const std::string& printerName, const std::string& shareName);

}  // namespace kmx

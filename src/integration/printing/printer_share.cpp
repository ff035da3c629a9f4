#include "integration/printing/printer_share.h"

#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "foundation/exception.h"
#include "foundation/os_version.h"
#include "windows/spooler.h"

namespace kmx {

int sharePrinter(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    if (!OsVersion::instance().isWin2000OrLater()) return ERROR_NOT_SUPPORTED;
    std::string printer, share;
    if (!getTag(params, "PRINTOBJECTNAME", printer) || !getTag(params, "SHARENAME", share))
        return ERROR_INVALID_PARAMETER;
    if (printer.empty() || share.empty()) return ERROR_INVALID_PARAMETER;
    return setPrinterShared(printer, share);
}

int setPrinterShared(const std::string& printerName, const std::string& shareName) {
    UniquePrinter printer = openPrinter(printerName, PRINTER_ALL_ACCESS);
    SpoolerBuffer record = getPrinter2(printer.get());
    auto* info = record.as<PRINTER_INFO_2A>();
    // A null descriptor tells the spooler to keep the printer's own.
    info->pSecurityDescriptor = nullptr;
    info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
    info->pShareName = const_cast<char*>(shareName.c_str());
    if (!::SetPrinterA(printer.get(), 2, record.data(), 0))
        KMX_THROW(Win32Exception, "setPrinterShared() SetPrinter failed for " + printerName,
                  failureCodeOf(::GetLastError()));
    return ERROR_SUCCESS;
}

}  // namespace kmx

#include "integration/printing/printer_share.h"

#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "foundation/exception.h"
#include "foundation/os_version.h"
#include "windows/ansi_text.h"
#include "windows/spooler.h"

namespace kmx {

namespace {

// The spooler answers 87 for a printer name it will not take (one of a megabyte, say), though our
// call is well-formed: passed on, that would read as a missing tag. It becomes `code`.
template <class Step>
auto refusingNameAs(int code, Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const Win32Exception& failure) {
        if (failure.getErrorCode() != ERROR_INVALID_PARAMETER) throw;
        KMX_THROW(Win32Exception, failure.getMessage(), code);
    }
}

}  // namespace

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
    const std::wstring widePrinter = wideFromAnsi(printerName);
    std::wstring wideShare = wideFromAnsi(shareName);
    UniquePrinter printer = refusingNameAs(ERROR_INVALID_PRINTER_NAME, [&] {
        return openPrinterW(widePrinter, PRINTER_ALL_ACCESS);
    });
    SpoolerBuffer record = getPrinter2W(printer.get());
    auto* info = record.as<PRINTER_INFO_2W>();
    // A null descriptor tells the spooler to keep the printer's own.
    info->pSecurityDescriptor = nullptr;
    info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
    info->pShareName = &wideShare[0];
    setPrinter2W(printer.get(), *info, "setPrinterShared() SetPrinter failed");
    return ERROR_SUCCESS;
}

}  // namespace kmx

// The library's 20 exports, one row each: ordinal, name, how it is called and what it does to
// the machine. Ordinals are fixed for good: callers bind by ordinal as well as by name, so an
// export keeps its number whatever else is added.
//
// Generated from these rows: the .def file (src/CMakeLists.txt), the MSI bridge's entries and the
// rows of its WiX include (msi/CMakeLists.txt), the NSIS plugin's functions; the shapes' C types,
// the rows as data and the one call by shape are in export_shapes.h.
//
// Kinds:
//   Session  Initialize and Uninitialize, which a host calls around the others itself
//   Change   changes Windows, the device or a stored record (an MSI package runs it in the
//            script, deferred, in the system's context)
//   Query    answers a question (an MSI package runs it immediately, for its answer)
#pragma once

// X(ordinal, name, shape, kind)
#define KMX_EXPORT_TABLE(X) \
    X(1, AddPortKmx, Params, Change)                        \
    X(2, AddProgramFirewallException, Params, Change)       \
    X(3, CreateP2PExceptions, None, Query)                  \
    X(4, CreateP2PPort, Params, Change)                     \
    X(5, EnableFirewallExceptionsKmx, Params, Change)       \
    X(6, GetDeviceFriendlyNameKmx, ParamsText, Query)       \
    X(7, GetINAInfoKmx, ParamsText, Query)                  \
    X(8, GetScannerHostInfoKmx, Text, Query)                \
    X(9, GetSupportedUnicodeKmx, ParamsBytes, Query)        \
    X(10, GetWirelessMedallionStateKmx, ParamsText, Query)  \
    X(11, Initialize, None, Session)                        \
    X(12, RegisterRemoteSubnetsKmx, Params, Change)         \
    X(13, RemoveProgramFirewallException, Params, Change)   \
    X(14, SetDeviceFriendlyNameKmx, Params, Change)         \
    X(15, SetScannerHostInfoKmx, Params, Change)            \
    X(16, SharePrinter, Params, Change)                     \
    X(17, SwitchAllPrintObjectPortsKmx, Params, Change)     \
    X(18, Uninitialize, None, Session)                      \
    X(19, VerifyPrinterConnectedKmx, Params, Query)         \
    X(20, VerifySharedPrinter, Params, Query)

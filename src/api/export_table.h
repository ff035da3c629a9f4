// The library's 20 exports, one row each: ordinal, name, how it is called, and whether this
// build has it. Ordinals are fixed for good: callers bind by ordinal as well as by name, so an
// export keeps its number whatever else is added, and a build lacking exports leaves gaps.
//
// The .def file is generated from the rows marked 1 (src/CMakeLists.txt); the call driver's
// signatures and the tests of the built export directory read the same rows.
//
// Shapes:
//   None         int f()
//   Params       int f(const char* params)
//   ParamsText   int f(const char* params, char* buffer, uint32 size, uint32* length)
//   ParamsBytes  the same, the buffer holding bytes
//   Text         int f(char* buffer, uint32 size, uint32* length)
#pragma once

// X(ordinal, name, shape, built)
#define KMX_EXPORT_TABLE(X)                              \
    X(1, AddPortKmx, Params, 1)                          \
    X(2, AddProgramFirewallException, Params, 1)         \
    X(3, CreateP2PExceptions, None, 1)                   \
    X(4, CreateP2PPort, Params, 1)                       \
    X(5, EnableFirewallExceptionsKmx, Params, 1)         \
    X(6, GetDeviceFriendlyNameKmx, ParamsText, 1)        \
    X(7, GetINAInfoKmx, ParamsText, 1)                   \
    X(8, GetScannerHostInfoKmx, Text, 1)                 \
    X(9, GetSupportedUnicodeKmx, ParamsBytes, 1)         \
    X(10, GetWirelessMedallionStateKmx, ParamsText, 1)   \
    X(11, Initialize, None, 1)                           \
    X(12, RegisterRemoteSubnetsKmx, Params, 1)           \
    X(13, RemoveProgramFirewallException, Params, 1)     \
    X(14, SetDeviceFriendlyNameKmx, Params, 1)           \
    X(15, SetScannerHostInfoKmx, Params, 1)              \
    X(16, SharePrinter, Params, 1)                       \
    X(17, SwitchAllPrintObjectPortsKmx, Params, 1)       \
    X(18, Uninitialize, None, 1)                         \
    X(19, VerifyPrinterConnectedKmx, Params, 1)          \
    X(20, VerifySharedPrinter, Params, 1)

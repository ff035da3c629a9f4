// The library's 20 exports, one row each: ordinal, name and how it is called. Ordinals are fixed
// for good: callers bind by ordinal as well as by name, so an export keeps its number whatever
// else is added.
//
// The .def file is generated from these rows (src/CMakeLists.txt); the call driver's signatures
// and the tests of the built export directory read the same rows.
//
// Shapes:
//   None         int f()
//   Params       int f(const char* params)
//   ParamsText   int f(const char* params, char* buffer, uint32 size, uint32* length)
//   ParamsBytes  the same, the buffer holding bytes
//   Text         int f(char* buffer, uint32 size, uint32* length)
#pragma once

// X(ordinal, name, shape)
#define KMX_EXPORT_TABLE(X)                         \
    X(1, AddPortKmx, Params)                        \
    X(2, AddProgramFirewallException, Params)       \
    X(3, CreateP2PExceptions, None)                 \
    X(4, CreateP2PPort, Params)                     \
    X(5, EnableFirewallExceptionsKmx, Params)       \
    X(6, GetDeviceFriendlyNameKmx, ParamsText)      \
    X(7, GetINAInfoKmx, ParamsText)                 \
    X(8, GetScannerHostInfoKmx, Text)               \
    X(9, GetSupportedUnicodeKmx, ParamsBytes)       \
    X(10, GetWirelessMedallionStateKmx, ParamsText) \
    X(11, Initialize, None)                         \
    X(12, RegisterRemoteSubnetsKmx, Params)         \
    X(13, RemoveProgramFirewallException, Params)   \
    X(14, SetDeviceFriendlyNameKmx, Params)         \
    X(15, SetScannerHostInfoKmx, Params)            \
    X(16, SharePrinter, Params)                     \
    X(17, SwitchAllPrintObjectPortsKmx, Params)     \
    X(18, Uninitialize, None)                       \
    X(19, VerifyPrinterConnectedKmx, Params)        \
    X(20, VerifySharedPrinter, Params)

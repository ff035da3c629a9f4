// The exports that reach the product's device-communication client library: the device exports,
// the host-info pair and the subnet registration. Their 126 and 127 can be about that library;
// every other export's are about a system library (the spooler's, the network provider's).
// Beside the export table, whose names these are; the MSI bridge reads it to say when a 126 may
// mean that it carries no client library.
#pragma once

// X(name)
#define KMX_CLIENT_LIBRARY_EXPORTS(X) \
    X(GetDeviceFriendlyNameKmx)       \
    X(GetINAInfoKmx)                  \
    X(GetScannerHostInfoKmx)          \
    X(GetSupportedUnicodeKmx)         \
    X(GetWirelessMedallionStateKmx)   \
    X(RegisterRemoteSubnetsKmx)       \
    X(SetDeviceFriendlyNameKmx)       \
    X(SetScannerHostInfoKmx)          \
    X(VerifyPrinterConnectedKmx)

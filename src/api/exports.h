// The library's C interface. Every export takes 8-bit text, caller-owned buffers and integers,
// and returns a Win32 error number (0 = success).
#pragma once

#include <cstdint>

// C linkage and __cdecl have to agree with the function types in export_shapes.h, through which
// hosts call these entries. The macro already holds the return type, so a definition starts with
// it and adds none.
#define KMX_EXPORT extern "C" int __cdecl

KMX_EXPORT Initialize();
// One call undoes any number of Initialize calls, since the state is a flag and not a count.
KMX_EXPORT Uninitialize();

// The buffer is void* here and char* in the other queries, which makes this the table's one
// ParamsBytes row.
KMX_EXPORT GetSupportedUnicodeKmx(const char* params, void* buffer, std::uint32_t size,
                                  std::uint32_t* length);
KMX_EXPORT GetINAInfoKmx(const char* params, char* buffer, std::uint32_t size,
                         std::uint32_t* length);
KMX_EXPORT VerifyPrinterConnectedKmx(const char* params);
KMX_EXPORT GetWirelessMedallionStateKmx(const char* params, char* buffer, std::uint32_t size,
                                        std::uint32_t* length);
KMX_EXPORT GetDeviceFriendlyNameKmx(const char* params, char* buffer, std::uint32_t size,
                                    std::uint32_t* length);
KMX_EXPORT SetDeviceFriendlyNameKmx(const char* params);
KMX_EXPORT GetScannerHostInfoKmx(char* buffer, std::uint32_t size, std::uint32_t* length);
KMX_EXPORT SetScannerHostInfoKmx(const char* params);
KMX_EXPORT SharePrinter(const char* params);
KMX_EXPORT VerifySharedPrinter(const char* params);
KMX_EXPORT CreateP2PPort(const char* params);
KMX_EXPORT AddPortKmx(const char* params);

KMX_EXPORT AddProgramFirewallException(const char* params);
KMX_EXPORT RemoveProgramFirewallException(const char* params);
KMX_EXPORT CreateP2PExceptions();
KMX_EXPORT EnableFirewallExceptionsKmx(const char* params);

KMX_EXPORT RegisterRemoteSubnetsKmx(const char* params);
KMX_EXPORT SwitchAllPrintObjectPortsKmx(const char* params);

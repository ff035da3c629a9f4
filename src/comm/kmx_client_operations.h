// The virtual operations of KmxClient in slot order, one row each:
//   X(kind, method, library function, n, closer)
// n counts the arguments after the ids (after the client id for S-shaped rows, after the device
// id for handle rows). `closer` is the close an HJ row falls back on when its function is missing.
//
// Kinds:
//   S  plain call with a client id          O  open (keeps both references)
//   C  close (gives them back)              H  call on an open device
//   HJ H that closes the device when its function is missing
//   L  library call without a client id     SI S whose method takes a leading argument it ignores
// Rows written by hand in kmx_client.cpp:
//   SX registration keeping its references  UX unregistration giving them back
//   HX handle call with extra behaviour     IX install
//   X0 no library function of its own
#pragma once

// clang-format off
#define KMX_CLIENT_OPERATIONS(X)                                                   \
    X(H, cancelJobPrinter, KmxCancelJobPrinter, 0, _)                              \
    X(S, getHostInfo, KmxGetHostInfo, 4, _)                                        \
    X(S, setHostInfo, KmxSetHostInfo, 3, _)                                        \
    X(X0, closeAllPrinters, _, 0, _)                                               \
    X(C, closePrinter, KmxClosePrinter, 0, _)                                      \
    X(S, deletePrinter, KmxDeletePrinter, 1, _)                                    \
    X(S, discovery, KmxDiscovery, 2, _)                                            \
    X(HJ, endJobPrinter, KmxEndJobPrinter, 0, closePrinter)                        \
    X(S, enumPrinters, KmxEnumPrinters, 3, _)                                      \
    X(S, enumSpecificPrinter, KmxEnumSpecificPrinter, 2, _)                        \
    X(H, exchangeNpaPrinter, KmxExchangeNpaPrinter, 5, _)                          \
    X(H, exchangeBidiPrinter, KmxExchangeBidiPrinter, 5, _)                        \
    X(S, getByteArrayPrinter, KmxGetByteArrayPrinter, 5, _)                        \
    X(S, getCachePrinter, KmxGetCachePrinter, 4, _)                                \
    X(S, getCurrentStatePrinter, KmxGetCurrentStatePrinter, 2, _)                  \
    X(S, getDiscoveryDefaults, KmxGetDiscoveryDefaults, 4, _)                      \
    X(S, getLongPrinter, KmxGetLongPrinter, 3, _)                                  \
    X(S, getStringPrinter, KmxGetStringPrinter, 5, _)                              \
    X(O, openPrinter, KmxOpenPrinter, 0, _)                                        \
    X(H, registerForAlertsPrinter, KmxRegisterForAlertsPrinter, 2, _)              \
    X(H, registerForNotificationsPrinter, KmxRegisterForNotificationsPrinter, 2, _) \
    X(S, setByteArrayPrinter, KmxSetByteArrayPrinter, 4, _)                        \
    X(S, setDiscoveryDefaults, KmxSetDiscoveryDefaults, 2, _)                      \
    X(SI, setClientInfo, KmxSetClientInfo, 2, _)                                   \
    X(S, setLongPrinter, KmxSetLongPrinter, 3, _)                                  \
    X(S, setStringPrinter, KmxSetStringPrinter, 4, _)                              \
    X(HJ, startJobPrinter, KmxStartJobPrinter, 5, closePrinter)                    \
    X(HJ, startJobPrinterW, KmxStartJobPrinterW, 5, closePrinter)                  \
    X(S, enumHids, KmxEnumHids, 3, _)                                              \
    X(S, enumSpecificHid, KmxEnumSpecificHid, 2, _)                                \
    X(S, getStringHid, KmxGetStringHid, 5, _)                                      \
    X(S, getLongHid, KmxGetLongHid, 3, _)                                          \
    X(O, openHid, KmxOpenHid, 0, _)                                                \
    X(H, registerForReportsHid, KmxRegisterForReportsHid, 1, _)                    \
    X(H, unregisterForReportsHid, KmxUnregisterForReportsHid, 0, _)                \
    X(H, registerForNotificationsHid, KmxRegisterForNotificationsHid, 1, _)        \
    X(H, unregisterForNotificationsHid, KmxUnregisterForNotificationsHid, 0, _)    \
    X(X0, closeAllHids, _, 0, _)                                                   \
    X(C, closeHid, KmxCloseHid, 0, _)                                              \
    X(S, deleteHid, KmxDeleteHid, 1, _)                                            \
    X(S, getCurrentStateHid, KmxGetCurrentStateHid, 2, _)                          \
    X(S, enumWindowsHids, KmxEnumWindowsHids, 3, _)                                \
    X(S, enumWindowsScanners, KmxEnumWindowsScanners, 3, _)                        \
    X(S, enumWindowsPrinters, KmxEnumWindowsPrinters, 3, _)                        \
    X(C, closeScanner, KmxCloseScanner, 0, _)                                      \
    X(HJ, endJobScanner, KmxEndJobScanner, 0, closeScanner)                        \
    X(H, cancelJobScanner, KmxCancelJobScanner, 0, _)                              \
    X(S, enumScanners, KmxEnumScanners, 3, _)                                      \
    X(S, enumSpecificScanner, KmxEnumSpecificScanner, 2, _)                        \
    X(H, exchangeDataScanner, KmxExchangeDataScanner, 5, _)                        \
    X(S, getLongScanner, KmxGetLongScanner, 3, _)                                  \
    X(S, getStringScanner, KmxGetStringScanner, 5, _)                              \
    X(O, openScanner, KmxOpenScanner, 0, _)                                        \
    X(HJ, startJobScanner, KmxStartJobScanner, 1, closeScanner)                    \
    X(H, registerForAsyncDataScanner, KmxRegisterForAsyncDataScanner, 2, _)        \
    X(H, unregisterForAsyncDataScanner, KmxUnregisterForAsyncDataScanner, 0, _)    \
    X(S, getCurrentStateScanner, KmxGetCurrentStateScanner, 2, _)                  \
    X(X0, acquireAll, _, 0, _)                                                     \
    X(X0, releaseAll, _, 0, _)                                                     \
    X(H, unregisterForAlertsPrinter, KmxUnregisterForAlertsPrinter, 0, _)          \
    X(H, unregisterForNotificationsPrinter, KmxUnregisterForNotificationsPrinter, 0, _) \
    X(S, validatePortName, KmxValidatePortName, 1, _)                              \
    X(HX, writePrinter, KmxWritePrinter, 3, _)                                     \
    X(O, openCardReader, KmxOpenCardReader, 0, _)                                  \
    X(C, closeCardReader, KmxCloseCardReader, 0, _)                                \
    X(S, enumSpecificCardReader, KmxEnumSpecificCardReader, 2, _)                  \
    X(S, enumCardReaders, KmxEnumCardReaders, 3, _)                                \
    X(H, exchangeBidiCardReader, KmxExchangeBidiCardReader, 5, _)                  \
    X(SX, registerForReportsCardReader, KmxRegisterForReportsCardReader, 1, _)     \
    X(UX, unregisterForReportsCardReader, KmxUnregisterForReportsCardReader, 0, _) \
    X(H, registerForNotificationsCardReader, KmxRegisterForNotificationsCardReader, 1, _) \
    X(H, unregisterForNotificationsCardReader, KmxUnregisterForNotificationsCardReader, 0, _) \
    X(H, registerForAsyncDataCardReader, KmxRegisterForAsyncDataCardReader, 1, _)  \
    X(H, unregisterForAsyncDataCardReader, KmxUnregisterForAsyncDataCardReader, 0, _) \
    X(IX, install, KmxInstall, 0, _)                                               \
    X(L, uninstall, KmxUninstall, 0, _)                                            \
    X(L, resume, KmxResume, 0, _)                                                  \
    X(L, suspend, KmxSuspend, 0, _)                                                \
    X(L, addTransport, KmxAddTransport, 1, _)                                      \
    X(L, removeTransport, KmxRemoveTransport, 1, _)                                \
    X(L, addMonitor, KmxAddMonitor, 0, _)                                          \
    X(X0, checkServer, _, 0, _)                                                    \
    X(SX, registerForSystemNotifications, KmxRegisterForSystemNotifications, 2, _) \
    X(UX, unregisterForSystemNotifications, KmxUnregisterForSystemNotifications, 0, _) \
    X(S, cancelDiscovery, KmxCancelDiscovery, 2, _)                                \
    X(S, setJobStringScanner, KmxSetJobStringScanner, 3, _)                        \
    X(S, setJobStringPrinter, KmxSetJobStringPrinter, 3, _)                        \
    X(S, getJobStringScanner, KmxGetJobStringScanner, 5, _)                        \
    X(S, setStringScanner, KmxSetStringScanner, 4, _)
// clang-format on

// Parameter lists by n: KMX_ARGS_n for S-shaped methods, KMX_MORE_ARGS_n after a device id, and
// the matching argument names.
#define KMX_ARGS_0
#define KMX_ARGS_1 Arg a1
#define KMX_ARGS_2 Arg a1, Arg a2
#define KMX_ARGS_3 Arg a1, Arg a2, Arg a3
#define KMX_ARGS_4 Arg a1, Arg a2, Arg a3, Arg a4
#define KMX_ARGS_5 Arg a1, Arg a2, Arg a3, Arg a4, Arg a5
#define KMX_MORE_ARGS_0
#define KMX_MORE_ARGS_1 , Arg a1
#define KMX_MORE_ARGS_2 , Arg a1, Arg a2
#define KMX_MORE_ARGS_3 , Arg a1, Arg a2, Arg a3
#define KMX_MORE_ARGS_4 , Arg a1, Arg a2, Arg a3, Arg a4
#define KMX_MORE_ARGS_5 , Arg a1, Arg a2, Arg a3, Arg a4, Arg a5
#define KMX_NAMES_0
#define KMX_NAMES_1 , a1
#define KMX_NAMES_2 , a1, a2
#define KMX_NAMES_3 , a1, a2, a3
#define KMX_NAMES_4 , a1, a2, a3, a4
#define KMX_NAMES_5 , a1, a2, a3, a4, a5

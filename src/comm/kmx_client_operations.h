// The virtual operations of KmxClient in slot order, one row each:
//   X(use, kind, method, library function, n, closer)
// use: IN rows are operations of the class; OUT rows are left out, because no export calls them.
// An OUT row keeps its place, its library function and its kind, so that an export that needs
// the operation makes it IN: the generated kinds then come back as they are, a hand-written kind
// (HAND_..., NO_FUNCTION) also needs its body written again in kmx_client.cpp. The simulated
// client library exports every row's function, IN or OUT, as the product's library does.
// n counts the arguments after the ids (after the client id for CLIENT rows, after the device id
// for device rows). `closer` is the close a JOB row falls back on when its function is missing.
//
// Kinds:
//   CLIENT    call under a client id, taken and given back around it
//   CLIENT_IGNORING_FIRST  CLIENT whose method takes a leading argument it ignores
//   LIBRARY   call without a client id
//   OPEN      open of a device: keeps the library and the client id while it is open
//   CLOSE     close of a device: gives them back
//   DEVICE    call on an open device
//   JOB       DEVICE call that closes the device when its function is missing
// Rows written by hand in kmx_client.cpp (HAND_...):
//   HAND_REGISTER    registration that keeps its references
//   HAND_UNREGISTER  unregistration that gives them back
//   HAND_DEVICE      call on an open device with behaviour of its own
//   HAND_INSTALL     install
//   NO_FUNCTION      no library function of its own
#pragma once

// clang-format off
#define KMX_CLIENT_OPERATIONS(X)                                                           \
    X(OUT, DEVICE, cancelJobPrinter, KmxCancelJobPrinter, 0, _)                            \
    X(OUT, CLIENT, getHostInfo, KmxGetHostInfo, 4, _)                                      \
    X(OUT, CLIENT, setHostInfo, KmxSetHostInfo, 3, _)                                      \
    X(OUT, NO_FUNCTION, closeAllPrinters, _, 0, _)                                         \
    X(IN, CLOSE, closePrinter, KmxClosePrinter, 0, _)                                      \
    X(OUT, CLIENT, deletePrinter, KmxDeletePrinter, 1, _)                                  \
    X(IN, CLIENT, discovery, KmxDiscovery, 2, _)                                           \
    X(OUT, JOB, endJobPrinter, KmxEndJobPrinter, 0, closePrinter)                          \
    X(OUT, CLIENT, enumPrinters, KmxEnumPrinters, 3, _)                                    \
    X(IN, CLIENT, enumSpecificPrinter, KmxEnumSpecificPrinter, 2, _)                       \
    X(IN, DEVICE, exchangeNpaPrinter, KmxExchangeNpaPrinter, 5, _)                         \
    X(IN, DEVICE, exchangeBidiPrinter, KmxExchangeBidiPrinter, 5, _)                       \
    X(OUT, CLIENT, getByteArrayPrinter, KmxGetByteArrayPrinter, 5, _)                      \
    X(IN, CLIENT, getCachePrinter, KmxGetCachePrinter, 4, _)                               \
    X(OUT, CLIENT, getCurrentStatePrinter, KmxGetCurrentStatePrinter, 2, _)                \
    X(OUT, CLIENT, getDiscoveryDefaults, KmxGetDiscoveryDefaults, 4, _)                    \
    X(OUT, CLIENT, getLongPrinter, KmxGetLongPrinter, 3, _)                                \
    X(IN, CLIENT, getStringPrinter, KmxGetStringPrinter, 5, _)                             \
    X(IN, OPEN, openPrinter, KmxOpenPrinter, 0, _)                                         \
    X(OUT, DEVICE, registerForAlertsPrinter, KmxRegisterForAlertsPrinter, 2, _)            \
    X(OUT, DEVICE, registerForNotificationsPrinter, KmxRegisterForNotificationsPrinter, 2, _) \
    X(OUT, CLIENT, setByteArrayPrinter, KmxSetByteArrayPrinter, 4, _)                      \
    X(OUT, CLIENT, setDiscoveryDefaults, KmxSetDiscoveryDefaults, 2, _)                    \
    X(OUT, CLIENT_IGNORING_FIRST, setClientInfo, KmxSetClientInfo, 2, _)                   \
    X(OUT, CLIENT, setLongPrinter, KmxSetLongPrinter, 3, _)                                \
    X(IN, CLIENT, setStringPrinter, KmxSetStringPrinter, 4, _)                             \
    X(OUT, JOB, startJobPrinter, KmxStartJobPrinter, 5, closePrinter)                      \
    X(OUT, JOB, startJobPrinterW, KmxStartJobPrinterW, 5, closePrinter)                    \
    X(IN, CLIENT, enumHids, KmxEnumHids, 3, _)                                             \
    X(IN, CLIENT, enumSpecificHid, KmxEnumSpecificHid, 2, _)                               \
    X(OUT, CLIENT, getStringHid, KmxGetStringHid, 5, _)                                    \
    X(OUT, CLIENT, getLongHid, KmxGetLongHid, 3, _)                                        \
    X(IN, OPEN, openHid, KmxOpenHid, 0, _)                                                 \
    X(OUT, DEVICE, registerForReportsHid, KmxRegisterForReportsHid, 1, _)                  \
    X(OUT, DEVICE, unregisterForReportsHid, KmxUnregisterForReportsHid, 0, _)              \
    X(OUT, DEVICE, registerForNotificationsHid, KmxRegisterForNotificationsHid, 1, _)      \
    X(OUT, DEVICE, unregisterForNotificationsHid, KmxUnregisterForNotificationsHid, 0, _)  \
    X(OUT, NO_FUNCTION, closeAllHids, _, 0, _)                                             \
    X(IN, CLOSE, closeHid, KmxCloseHid, 0, _)                                              \
    X(OUT, CLIENT, deleteHid, KmxDeleteHid, 1, _)                                          \
    X(OUT, CLIENT, getCurrentStateHid, KmxGetCurrentStateHid, 2, _)                        \
    X(OUT, CLIENT, enumWindowsHids, KmxEnumWindowsHids, 3, _)                              \
    X(OUT, CLIENT, enumWindowsScanners, KmxEnumWindowsScanners, 3, _)                      \
    X(OUT, CLIENT, enumWindowsPrinters, KmxEnumWindowsPrinters, 3, _)                      \
    X(IN, CLOSE, closeScanner, KmxCloseScanner, 0, _)                                      \
    X(OUT, JOB, endJobScanner, KmxEndJobScanner, 0, closeScanner)                          \
    X(OUT, DEVICE, cancelJobScanner, KmxCancelJobScanner, 0, _)                            \
    X(OUT, CLIENT, enumScanners, KmxEnumScanners, 3, _)                                    \
    X(IN, CLIENT, enumSpecificScanner, KmxEnumSpecificScanner, 2, _)                       \
    X(IN, DEVICE, exchangeDataScanner, KmxExchangeDataScanner, 5, _)                       \
    X(OUT, CLIENT, getLongScanner, KmxGetLongScanner, 3, _)                                \
    X(OUT, CLIENT, getStringScanner, KmxGetStringScanner, 5, _)                            \
    X(IN, OPEN, openScanner, KmxOpenScanner, 0, _)                                         \
    X(OUT, JOB, startJobScanner, KmxStartJobScanner, 1, closeScanner)                      \
    X(OUT, DEVICE, registerForAsyncDataScanner, KmxRegisterForAsyncDataScanner, 2, _)      \
    X(OUT, DEVICE, unregisterForAsyncDataScanner, KmxUnregisterForAsyncDataScanner, 0, _)  \
    X(OUT, CLIENT, getCurrentStateScanner, KmxGetCurrentStateScanner, 2, _)                \
    X(OUT, NO_FUNCTION, acquireAll, _, 0, _)                                               \
    X(OUT, NO_FUNCTION, releaseAll, _, 0, _)                                               \
    X(OUT, DEVICE, unregisterForAlertsPrinter, KmxUnregisterForAlertsPrinter, 0, _)        \
    X(OUT, DEVICE, unregisterForNotificationsPrinter, KmxUnregisterForNotificationsPrinter, 0, _) \
    X(OUT, CLIENT, validatePortName, KmxValidatePortName, 1, _)                            \
    X(OUT, HAND_DEVICE, writePrinter, KmxWritePrinter, 3, _)                               \
    X(OUT, OPEN, openCardReader, KmxOpenCardReader, 0, _)                                  \
    X(OUT, CLOSE, closeCardReader, KmxCloseCardReader, 0, _)                               \
    X(OUT, CLIENT, enumSpecificCardReader, KmxEnumSpecificCardReader, 2, _)                \
    X(OUT, CLIENT, enumCardReaders, KmxEnumCardReaders, 3, _)                              \
    X(OUT, DEVICE, exchangeBidiCardReader, KmxExchangeBidiCardReader, 5, _)                \
    X(OUT, HAND_REGISTER, registerForReportsCardReader, KmxRegisterForReportsCardReader, 1, _) \
    X(OUT, HAND_UNREGISTER, unregisterForReportsCardReader, KmxUnregisterForReportsCardReader, 0, _) \
    X(OUT, DEVICE, registerForNotificationsCardReader, KmxRegisterForNotificationsCardReader, 1, _) \
    X(OUT, DEVICE, unregisterForNotificationsCardReader, KmxUnregisterForNotificationsCardReader, 0, _) \
    X(OUT, DEVICE, registerForAsyncDataCardReader, KmxRegisterForAsyncDataCardReader, 1, _) \
    X(OUT, DEVICE, unregisterForAsyncDataCardReader, KmxUnregisterForAsyncDataCardReader, 0, _) \
    X(OUT, HAND_INSTALL, install, KmxInstall, 0, _)                                        \
    X(OUT, LIBRARY, uninstall, KmxUninstall, 0, _)                                         \
    X(OUT, LIBRARY, resume, KmxResume, 0, _)                                               \
    X(OUT, LIBRARY, suspend, KmxSuspend, 0, _)                                             \
    X(OUT, LIBRARY, addTransport, KmxAddTransport, 1, _)                                   \
    X(OUT, LIBRARY, removeTransport, KmxRemoveTransport, 1, _)                             \
    X(OUT, LIBRARY, addMonitor, KmxAddMonitor, 0, _)                                       \
    X(IN, NO_FUNCTION, checkServer, _, 0, _)                                               \
    X(OUT, HAND_REGISTER, registerForSystemNotifications, KmxRegisterForSystemNotifications, 2, _) \
    X(OUT, HAND_UNREGISTER, unregisterForSystemNotifications, KmxUnregisterForSystemNotifications, 0, _) \
    X(OUT, CLIENT, cancelDiscovery, KmxCancelDiscovery, 2, _)                              \
    X(OUT, CLIENT, setJobStringScanner, KmxSetJobStringScanner, 3, _)                      \
    X(OUT, CLIENT, setJobStringPrinter, KmxSetJobStringPrinter, 3, _)                      \
    X(OUT, CLIENT, getJobStringScanner, KmxGetJobStringScanner, 5, _)                      \
    X(OUT, CLIENT, setStringScanner, KmxSetStringScanner, 4, _)
// clang-format on

// Parameter lists by n: KMX_ARGS_n for methods without a device id, KMX_MORE_ARGS_n after a device
// id, and the matching argument names.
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

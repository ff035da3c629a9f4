// The virtual operations of KmxClient in slot order, one row each:
//   X(kind, method, library function, n, closer)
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
#define KMX_CLIENT_OPERATIONS(X)                                                   \
    X(DEVICE, cancelJobPrinter, KmxCancelJobPrinter, 0, _)                         \
    X(CLIENT, getHostInfo, KmxGetHostInfo, 4, _)                                   \
    X(CLIENT, setHostInfo, KmxSetHostInfo, 3, _)                                   \
    X(NO_FUNCTION, closeAllPrinters, _, 0, _)                                      \
    X(CLOSE, closePrinter, KmxClosePrinter, 0, _)                                  \
    X(CLIENT, deletePrinter, KmxDeletePrinter, 1, _)                               \
    X(CLIENT, discovery, KmxDiscovery, 2, _)                                       \
    X(JOB, endJobPrinter, KmxEndJobPrinter, 0, closePrinter)                       \
    X(CLIENT, enumPrinters, KmxEnumPrinters, 3, _)                                 \
    X(CLIENT, enumSpecificPrinter, KmxEnumSpecificPrinter, 2, _)                   \
    X(DEVICE, exchangeNpaPrinter, KmxExchangeNpaPrinter, 5, _)                     \
    X(DEVICE, exchangeBidiPrinter, KmxExchangeBidiPrinter, 5, _)                   \
    X(CLIENT, getByteArrayPrinter, KmxGetByteArrayPrinter, 5, _)                   \
    X(CLIENT, getCachePrinter, KmxGetCachePrinter, 4, _)                           \
    X(CLIENT, getCurrentStatePrinter, KmxGetCurrentStatePrinter, 2, _)             \
    X(CLIENT, getDiscoveryDefaults, KmxGetDiscoveryDefaults, 4, _)                 \
    X(CLIENT, getLongPrinter, KmxGetLongPrinter, 3, _)                             \
    X(CLIENT, getStringPrinter, KmxGetStringPrinter, 5, _)                         \
    X(OPEN, openPrinter, KmxOpenPrinter, 0, _)                                     \
    X(DEVICE, registerForAlertsPrinter, KmxRegisterForAlertsPrinter, 2, _)         \
    X(DEVICE, registerForNotificationsPrinter, KmxRegisterForNotificationsPrinter, 2, _) \
    X(CLIENT, setByteArrayPrinter, KmxSetByteArrayPrinter, 4, _)                   \
    X(CLIENT, setDiscoveryDefaults, KmxSetDiscoveryDefaults, 2, _)                 \
    X(CLIENT_IGNORING_FIRST, setClientInfo, KmxSetClientInfo, 2, _)                \
    X(CLIENT, setLongPrinter, KmxSetLongPrinter, 3, _)                             \
    X(CLIENT, setStringPrinter, KmxSetStringPrinter, 4, _)                         \
    X(JOB, startJobPrinter, KmxStartJobPrinter, 5, closePrinter)                   \
    X(JOB, startJobPrinterW, KmxStartJobPrinterW, 5, closePrinter)                 \
    X(CLIENT, enumHids, KmxEnumHids, 3, _)                                         \
    X(CLIENT, enumSpecificHid, KmxEnumSpecificHid, 2, _)                           \
    X(CLIENT, getStringHid, KmxGetStringHid, 5, _)                                 \
    X(CLIENT, getLongHid, KmxGetLongHid, 3, _)                                     \
    X(OPEN, openHid, KmxOpenHid, 0, _)                                             \
    X(DEVICE, registerForReportsHid, KmxRegisterForReportsHid, 1, _)               \
    X(DEVICE, unregisterForReportsHid, KmxUnregisterForReportsHid, 0, _)           \
    X(DEVICE, registerForNotificationsHid, KmxRegisterForNotificationsHid, 1, _)   \
    X(DEVICE, unregisterForNotificationsHid, KmxUnregisterForNotificationsHid, 0, _) \
    X(NO_FUNCTION, closeAllHids, _, 0, _)                                          \
    X(CLOSE, closeHid, KmxCloseHid, 0, _)                                          \
    X(CLIENT, deleteHid, KmxDeleteHid, 1, _)                                       \
    X(CLIENT, getCurrentStateHid, KmxGetCurrentStateHid, 2, _)                     \
    X(CLIENT, enumWindowsHids, KmxEnumWindowsHids, 3, _)                           \
    X(CLIENT, enumWindowsScanners, KmxEnumWindowsScanners, 3, _)                   \
    X(CLIENT, enumWindowsPrinters, KmxEnumWindowsPrinters, 3, _)                   \
    X(CLOSE, closeScanner, KmxCloseScanner, 0, _)                                  \
    X(JOB, endJobScanner, KmxEndJobScanner, 0, closeScanner)                       \
    X(DEVICE, cancelJobScanner, KmxCancelJobScanner, 0, _)                         \
    X(CLIENT, enumScanners, KmxEnumScanners, 3, _)                                 \
    X(CLIENT, enumSpecificScanner, KmxEnumSpecificScanner, 2, _)                   \
    X(DEVICE, exchangeDataScanner, KmxExchangeDataScanner, 5, _)                   \
    X(CLIENT, getLongScanner, KmxGetLongScanner, 3, _)                             \
    X(CLIENT, getStringScanner, KmxGetStringScanner, 5, _)                         \
    X(OPEN, openScanner, KmxOpenScanner, 0, _)                                     \
    X(JOB, startJobScanner, KmxStartJobScanner, 1, closeScanner)                   \
    X(DEVICE, registerForAsyncDataScanner, KmxRegisterForAsyncDataScanner, 2, _)   \
    X(DEVICE, unregisterForAsyncDataScanner, KmxUnregisterForAsyncDataScanner, 0, _) \
    X(CLIENT, getCurrentStateScanner, KmxGetCurrentStateScanner, 2, _)             \
    X(NO_FUNCTION, acquireAll, _, 0, _)                                            \
    X(NO_FUNCTION, releaseAll, _, 0, _)                                            \
    X(DEVICE, unregisterForAlertsPrinter, KmxUnregisterForAlertsPrinter, 0, _)     \
    X(DEVICE, unregisterForNotificationsPrinter, KmxUnregisterForNotificationsPrinter, 0, _) \
    X(CLIENT, validatePortName, KmxValidatePortName, 1, _)                         \
    X(HAND_DEVICE, writePrinter, KmxWritePrinter, 3, _)                            \
    X(OPEN, openCardReader, KmxOpenCardReader, 0, _)                               \
    X(CLOSE, closeCardReader, KmxCloseCardReader, 0, _)                            \
    X(CLIENT, enumSpecificCardReader, KmxEnumSpecificCardReader, 2, _)             \
    X(CLIENT, enumCardReaders, KmxEnumCardReaders, 3, _)                           \
    X(DEVICE, exchangeBidiCardReader, KmxExchangeBidiCardReader, 5, _)             \
    X(HAND_REGISTER, registerForReportsCardReader, KmxRegisterForReportsCardReader, 1, _) \
    X(HAND_UNREGISTER, unregisterForReportsCardReader, KmxUnregisterForReportsCardReader, 0, _) \
    X(DEVICE, registerForNotificationsCardReader, KmxRegisterForNotificationsCardReader, 1, _) \
    X(DEVICE, unregisterForNotificationsCardReader, KmxUnregisterForNotificationsCardReader, 0, _) \
    X(DEVICE, registerForAsyncDataCardReader, KmxRegisterForAsyncDataCardReader, 1, _) \
    X(DEVICE, unregisterForAsyncDataCardReader, KmxUnregisterForAsyncDataCardReader, 0, _) \
    X(HAND_INSTALL, install, KmxInstall, 0, _)                                     \
    X(LIBRARY, uninstall, KmxUninstall, 0, _)                                      \
    X(LIBRARY, resume, KmxResume, 0, _)                                            \
    X(LIBRARY, suspend, KmxSuspend, 0, _)                                          \
    X(LIBRARY, addTransport, KmxAddTransport, 1, _)                                \
    X(LIBRARY, removeTransport, KmxRemoveTransport, 1, _)                          \
    X(LIBRARY, addMonitor, KmxAddMonitor, 0, _)                                    \
    X(NO_FUNCTION, checkServer, _, 0, _)                                           \
    X(HAND_REGISTER, registerForSystemNotifications, KmxRegisterForSystemNotifications, 2, _) \
    X(HAND_UNREGISTER, unregisterForSystemNotifications, KmxUnregisterForSystemNotifications, 0, _)\
    X(CLIENT, cancelDiscovery, KmxCancelDiscovery, 2, _)                           \
    X(CLIENT, setJobStringScanner, KmxSetJobStringScanner, 3, _)                   \
    X(CLIENT, setJobStringPrinter, KmxSetJobStringPrinter, 3, _)                   \
    X(CLIENT, getJobStringScanner, KmxGetJobStringScanner, 5, _)                   \
    X(CLIENT, setStringScanner, KmxSetStringScanner, 4, _)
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

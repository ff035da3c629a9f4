/*
 * Turns a result number into its symbolic name and a readable meaning by searching a constant
 * table from the top. The table covers the codes that have a meaning of their own in this library,
 * so a miss is an ordinary outcome.
 */
#include "api/return_codes.h"

namespace kmx {

namespace {

// Holds only string literals and constants, so pointers to its rows stay valid for as long as the
// module is loaded.
const ReturnCodeInfo kTable[] = {
    {kSuccess, "ERROR_SUCCESS", "the operation succeeded"},
    {kNotEnoughMemory, "ERROR_NOT_ENOUGH_MEMORY", "the library ran out of memory"},
    {kGenFailure, "ERROR_GEN_FAILURE",
     "none of the devices or printers concerned accepted the change"},
    {kNotSupported, "ERROR_NOT_SUPPORTED", "the operating system lacks the facility"},
    {kDupName, "ERROR_DUP_NAME", "the device rejected the host name as a duplicate"},
    {kBadDevType, "ERROR_BAD_DEV_TYPE", "the remote share is not a printer"},
    {kInvalidParameter, "ERROR_INVALID_PARAMETER",
     "a pointer argument is null, or a required tag is missing or empty"},
    {kInsufficientBuffer, "ERROR_INSUFFICIENT_BUFFER",
     "the output does not fit the buffer; the length tells the size needed"},
    {kModNotFound, "ERROR_MOD_NOT_FOUND",
     "the device-communication client library cannot be loaded or initialised"},
    {kProcNotFound, "ERROR_PROC_NOT_FOUND",
     "the client library lacks a function the operation needs"},
    {kNotFound, "ERROR_NOT_FOUND", "no printer uses the old port"},
    {kInternalError, "ERROR_INTERNAL_ERROR",
     "Initialize has not been called (or Uninitialize was), or an unexpected internal failure"},
    {kUnknownPort, "ERROR_UNKNOWN_PORT",
     "no device answers behind the port, or the spooler does not list it"},
};

}  // namespace

// For example, 87 gives the ERROR_INVALID_PARAMETER row, while 5 has no row and gives null, which
// the caller must check before reading a name.
const ReturnCodeInfo* describeReturnCode(int code) {
    for (const auto& entry : kTable)
        if (entry.code == code) return &entry;
    return nullptr;
}

}  // namespace kmx

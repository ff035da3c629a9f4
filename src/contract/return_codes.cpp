#include "contract/return_codes.h"

namespace kmx {

namespace {

const ReturnCodeInfo kTable[] = {
    {ERROR_SUCCESS, "ERROR_SUCCESS", "the operation succeeded"},
    {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY", "the library ran out of memory"},
    {ERROR_INVALID_DATA, "ERROR_INVALID_DATA",
     "a stored value or a device reply is not of the form it must have"},
    {ERROR_GEN_FAILURE, "ERROR_GEN_FAILURE",
     "none of the devices or printers concerned accepted the change, the firewall refused a "
     "step of adding or removing the program's rules, or Windows failed without saying why"},
    {ERROR_NOT_SUPPORTED, "ERROR_NOT_SUPPORTED",
     "the operating system lacks the facility (for the firewall: "
     "Windows before XP SP2 or Server 2003 SP1, or no current firewall profile)"},
    {ERROR_DUP_NAME, "ERROR_DUP_NAME", "the device rejected the host name as a duplicate"},
    {ERROR_BAD_DEV_TYPE, "ERROR_BAD_DEV_TYPE", "the remote share is not a printer"},
    {ERROR_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE",
     "the port name would be 260 UTF-16 units or longer"},
    {ERROR_MORE_DATA, "ERROR_MORE_DATA",
     "the network provider kept asking for more room for the share's description than it said "
     "it needed"},
    {ERROR_NO_UNICODE_TRANSLATION, "ERROR_NO_UNICODE_TRANSLATION",
     "a text is not valid in the ANSI code page, or a name has no form there"},
    {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER",
     "a pointer argument is null, or a required tag is missing or empty"},
    {ERROR_INSUFFICIENT_BUFFER, "ERROR_INSUFFICIENT_BUFFER",
     "the output does not fit the buffer; the length tells the size needed"},
    {ERROR_MOD_NOT_FOUND, "ERROR_MOD_NOT_FOUND",
     "the device-communication client library cannot be loaded or initialised"},
    {ERROR_PROC_NOT_FOUND, "ERROR_PROC_NOT_FOUND",
     "the client library lacks a function the operation needs"},
    {ERROR_NOT_FOUND, "ERROR_NOT_FOUND", "no printer uses the old port"},
    {ERROR_INTERNAL_ERROR, "ERROR_INTERNAL_ERROR",
     "Initialize has not been called (or Uninitialize was), a firewall worker never reached the "
     "current profile, or an unexpected internal failure"},
    {ERROR_UNKNOWN_PORT, "ERROR_UNKNOWN_PORT",
     "no device answers behind the port, or the spooler does not list it"},
};

}  // namespace

const ReturnCodeInfo* describeReturnCode(int code) {
    for (const auto& entry : kTable)
        if (entry.code == code) return &entry;
    return nullptr;
}

int failureCodeOf(DWORD error) {
    if (error == ERROR_SUCCESS || error == ERROR_INSUFFICIENT_BUFFER) return ERROR_GEN_FAILURE;
    return static_cast<int>(error);
}

int clientAnswerCode(int result) {
    return result == ERROR_INSUFFICIENT_BUFFER ? ERROR_INVALID_DATA : result;
}

}  // namespace kmx

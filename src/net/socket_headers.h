// The socket and IP-helper declarations of the platform, in the order they must be included (the
// socket headers before anything that pulls in windows.h's older socket declarations).
#pragma once

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

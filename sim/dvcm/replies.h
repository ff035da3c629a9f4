// How a simulated device answers the command bytes sent through the exchange functions.
#pragma once

#include <optional>

#include "scenario.h"

namespace kmxsim {

// The device's reply to `command`, or nothing when the device does not know the command.
// A raw reply configured for the command wins over the built one.
std::optional<Bytes> replyTo(const Device& device, const Bytes& command);

}  // namespace kmxsim

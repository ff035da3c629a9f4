// The bridge's file calls take their paths wide, with the ANSI call where the system has no wide
// one (windows/wide_or_ansi.h).
#pragma once

#include "windows/wide_or_ansi.h"

namespace kmxmsi {

using kmx::withPath;

}  // namespace kmxmsi

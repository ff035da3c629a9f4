// Every call into the simulated library, one line each, appended to the file named by
// KMX_SIM_JOURNAL (no journal when it is unset). Tests read it to check exact call sequences.
#pragma once

#include <string>

namespace kmxsim {

void journalLine(const std::string& line);

}  // namespace kmxsim

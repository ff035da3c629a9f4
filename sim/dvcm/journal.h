// Every call into the simulated library, one line each, appended to the file named by
// KMX_SIM_JOURNAL (no journal when it is unset). Tests read it to check exact call sequences.
#pragma once

#include <string>

namespace kmxsim {

void journalLine(const std::string& line);
// Appends `line` to the journal file named by the environment variable `variable` (nothing when
// it is unset), safe for threads of one process and for several processes.
void appendJournalLine(const char* variable, const std::string& line);

}  // namespace kmxsim

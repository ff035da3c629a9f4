// Where the binaries under test are: everything is built into one folder beside the test programs.
#pragma once

#include <string>

namespace kmxtest {

// The folder of the running test program, with a trailing backslash.
std::string binDir();
// The library under test, beside the test program.
std::string libraryPath();

}  // namespace kmxtest

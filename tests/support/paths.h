// Where the binaries under test are: everything is built into one folder beside the test programs.
#pragma once

#include <string>

namespace kmxtest {

// The folder of the running test program, with a trailing backslash.
std::string binDir();
// The library under test, beside the test program.
std::string libraryPath();
// The file name of the client library the built library loads: its local id + "dvcm.dll" (the
// simulated one of the build).
std::string clientLibraryName();
// That client library, beside the test program.
std::string clientLibraryPath();
// `name` in the folder for temporary files (%TEMP%).
std::string tempPath(const std::string& name);

}  // namespace kmxtest

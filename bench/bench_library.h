// The shipped library as the benchmark loads it, once for the whole run, Initialize called, and
// the simulated client library beside it answering from its demo devices.
#pragma once

#include <string>

#include "support/library.h"

namespace kmxbench {

const kmxtest::LoadedLibrary& benchLibrary();
// The client library the shipped library loads, by full path.
const std::string& clientLibraryPath();

}  // namespace kmxbench

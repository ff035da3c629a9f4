// The shipped binaries' sizes beside their floors, printed after the timed rows.
#pragma once

namespace kmxbench {

void printSizeRows();

}  // namespace kmxbench

// The bare side of the spooler rows: the calls the library's port lookup makes, without it.
#pragma once

namespace kmxbench {

// Lists the local server's ports (size, then fill) and compares every name, ignoring case.
bool bareListed(const char* name);

}  // namespace kmxbench

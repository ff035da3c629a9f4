// The network transport's stored search settings: the tagged text of "Search1" in the Shared
// scope's "Vlp3\Settings\Ruz" key, whose RemoteSubnets tag lists the subnets it searches besides
// the local ones. Read, changed and written whole, under the record's lock, so that installers
// registering at the same time in other threads or processes lose none of each other's entries.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// Appends stored entries ("address|1:mask;"...) to RemoteSubnets, creating the key and the value
// ("<LocalSubnets>1</LocalSubnets>" and the entries) when either is missing. A value that exists
// but cannot be read is never replaced: it raises Win32Exception with the registry's code (13 for
// a value that is not a string, and for one whose RemoteSubnets cannot be read as tagged text),
// as do a key that cannot be opened or created and a failed write. The Shared scope is the one
// the Localize instance names.
void appendRemoteSubnets(const std::string& entries);

}  // namespace kmx

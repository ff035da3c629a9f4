// The double's objects for the two firewall generations. Only the calls the library makes do
// anything; every other method journals itself as unexpected.
#pragma once

#include <windows.h>
// before the COM headers, which need its types
#include <unknwn.h>

namespace fwdouble {

// New objects of the four creatable classes, with one reference, or null.
IUnknown* createManager();
IUnknown* createAuthorizedApplication();
IUnknown* createPolicy2();
IUnknown* createRule();

}  // namespace fwdouble

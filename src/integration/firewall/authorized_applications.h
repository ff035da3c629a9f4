// Programs let through the firewall by the per-profile interface: the current profile's list of
// authorized applications. Adding goes this way before Windows Vista; removing, always.
#pragma once

#include <cstdint>

namespace kmx {

// The argument of the add and remove steps, in the caller's frame.
struct AuthorizedApplicationRequest {
    const wchar_t* imagePath = nullptr;
    const wchar_t* displayName = nullptr;  // adding only
    bool enabled = false;                  // adding only
    std::uint32_t result = 0;              // written by the step on the worker thread
};

// 50 on a Windows without the interface; 1359 when the worker never reached the current profile;
// otherwise the failing step's code (low 16 bits of its HRESULT) or 0.
int addAuthorizedApplication(const wchar_t* imagePath, const wchar_t* displayName, bool enabled);
// As above; 14 when the path cannot be made into a BSTR.
int removeAuthorizedApplication(const wchar_t* imagePath);

}  // namespace kmx

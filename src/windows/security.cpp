/*
 * Builds access rights for kernel objects and registry keys, used either as attributes at creation
 * or put on an open object by doApply(). The SecurityEveryone constructor assembles SID, access
 * list and descriptor in that order, then passes the descriptor on with setDescriptor(). Outside
 * the NT family `enabled` is false: nothing is built and doApply() returns without effect.
 */
#include "windows/security.h"

#include <aclapi.h>

#include "foundation/exception.h"
#include "foundation/os_version.h"

namespace kmx {

Security::Security() : enabled(OsVersion::instance().isNtFamily()) {
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = nullptr;
    // Child processes can inherit a handle created with these attributes.
    attributes.bInheritHandle = TRUE;
}

Security::~Security() = default;

SECURITY_ATTRIBUTES* Security::getSecurityAttributes() {
    return &attributes;
}

// Replaces only the DACL; the handle needs WRITE_DAC access.
void Security::doApply(HANDLE object) {
    if (!enabled) return;
    if (!::SetKernelObjectSecurity(object, DACL_SECURITY_INFORMATION, descriptor()))
        KMX_THROW(Win32Exception, "Security::doApply() SetKernelObjectSecurity failed ",
                  ::GetLastError());
}

void Security::doApply(HKEY key) {
    if (!enabled) return;
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor(), &present, &list, &defaulted))
        KMX_THROW(Win32Exception, "Security::doApply() GetSecurityDescriptorDacl failed ",
                  ::GetLastError());
    // Takes the bare list rather than a descriptor, hence the extraction above, and returns its
    // status instead of setting the last error.
    const DWORD status = ::SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                           nullptr, list, nullptr);
    if (status != ERROR_SUCCESS)
        KMX_THROW(Win32Exception, "Security::doApply() SetSecurityInfo failed ", status);
}

SecurityEveryone::SecurityEveryone(bool inheritToContainers, DWORD everyoneAccess) {
    if (!enabled) return;
    descriptor_.reset(new unsigned char[SECURITY_DESCRIPTOR_MIN_LENGTH]);
    if (!::InitializeSecurityDescriptor(descriptor_.get(), SECURITY_DESCRIPTOR_REVISION))
        KMX_THROW(Win32Exception,
                  "SecurityEveryone::SecurityEveryone() InitializeSecurityDescriptor failed",
                  ::GetLastError());
    setSecurityIdEveryone();
    // The ACL header, then per entry its header and mask (the SidStart field) and the SID.
    if (!::IsValidSid(everyoneSid_.get()))
        KMX_THROW(Win32Exception, "SecurityEveryone::SecurityEveryone() IsValidSid failed",
                  ::GetLastError());
    // SidStart already counts the SID's first DWORD, so one DWORD comes off. Everyone's SID has
    // one subauthority and takes 12 bytes: 8 + 12 - 4 + 12 = 28.
    const DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) +
                       ::GetLengthSid(everyoneSid_.get());
    accessList_.reset(new unsigned char[size]);
    PACL list = reinterpret_cast<PACL>(accessList_.get());
    if (!::InitializeAcl(list, size, ACL_REVISION))
        KMX_THROW(Win32Exception, "SecurityEveryone::SecurityEveryone() InitializeAcl failed",
                  ::GetLastError());
    if (!::AddAccessAllowedAce(list, ACL_REVISION, everyoneAccess, everyoneSid_.get()))
        KMX_THROW(Win32Exception, "SecurityEveryone::SecurityEveryone() AddAccessAllowedAce failed",
                  ::GetLastError());
    // The descriptor stores a pointer to the list, not a copy, so accessList_ must live as long as
    // it.
    if (!::SetSecurityDescriptorDacl(descriptor_.get(), TRUE, list, FALSE))
        KMX_THROW(Win32Exception,
                  "SecurityEveryone::SecurityEveryone() SetSecurityDescriptorDacl failed",
                  ::GetLastError());
    if (inheritToContainers) {
        void* entry = nullptr;
        if (!::GetAce(list, 0, &entry))
            KMX_THROW(Win32Exception, "SecurityEveryone::SecurityEveryone() GetAce failed",
                      ::GetLastError());
        // AddAccessAllowedAce takes no inheritance flags, so the entry is changed in place; the
        // descriptor points at this same list. Subkeys created below then inherit the access.
        static_cast<ACE_HEADER*>(entry)->AceFlags |= CONTAINER_INHERIT_ACE;
    }
    setDescriptor(descriptor_.get());
}

// Builds S-1-1-0 from its parts, so the result does not depend on the account's localized name.
void SecurityEveryone::setSecurityIdEveryone() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                    everyoneSid_.receive()))
        KMX_THROW(Win32Exception,
                  "SecurityEveryone::setSecurityIdEveryone() AllocateAndInitializeSid failed",
                  ::GetLastError());
}

}  // namespace kmx

// Security descriptors for what the library creates and other accounts must use: the product's
// registry keys, the log file, named kernel objects. On the 9x platform there are no descriptors:
// the attributes then carry a null one and applying does nothing.
#pragma once

#include <windows.h>

#include <memory>

#include "foundation/unique.h"

namespace kmx {

class Security {
public:
    virtual ~Security() = 0;
    // The record for RegCreateKeyExA, CreateFileA, CreateEventA, CreateMutexA; valid while this
    // object lives.
    virtual SECURITY_ATTRIBUTES* getSecurityAttributes();
    // Apply the descriptor's access list to an existing object. Raise Win32Exception.
    virtual void doApply(HANDLE object);
    virtual void doApply(HKEY key);

protected:
    Security();
    void setDescriptor(PSECURITY_DESCRIPTOR descriptor) {
        attributes.lpSecurityDescriptor = descriptor;
    }
    PSECURITY_DESCRIPTOR descriptor() const { return attributes.lpSecurityDescriptor; }

    SECURITY_ATTRIBUTES attributes;
    bool enabled;  // the NT family; on 9x every operation does nothing
};

// One access-allowed entry for the well-known group Everyone.
class SecurityEveryone : public Security {
public:
    // What everyone may do with stored objects (registry keys, the log file): use them fully,
    // but not rewrite their owner or access list, so no account can take them over from the
    // installer that created them.
    static constexpr DWORD kUseAccess = GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | DELETE;
    // Named kernel objects: CreateMutexA and CreateEventA open an existing object with all
    // access, so a narrower entry would refuse a second account sharing it.
    static constexpr DWORD kFullAccess = GENERIC_ALL;

    // Raises Win32Exception when a step fails. `inheritToContainers`: keys created below one
    // made with these attributes inherit the entry.
    explicit SecurityEveryone(bool inheritToContainers, DWORD everyoneAccess = kUseAccess);
    ~SecurityEveryone() override = default;
    SecurityEveryone(const SecurityEveryone&) = delete;
    SecurityEveryone& operator=(const SecurityEveryone&) = delete;

    // The access list (null on 9x); for inspection.
    const ACL* accessList() const { return reinterpret_cast<const ACL*>(accessList_.get()); }

private:
    void setSecurityIdEveryone();

    std::unique_ptr<unsigned char[]> descriptor_;
    std::unique_ptr<unsigned char[]> accessList_;
    UniqueSid everyoneSid_;
};

}  // namespace kmx

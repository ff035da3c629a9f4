// The few owners the simulated client library needs, its own: it shares no code with the
// library it stands in front of.
#pragma once

#include <windows.h>

namespace kmxsim {

// A kernel handle (event, mutex, file), closed when it goes; null and INVALID_HANDLE_VALUE hold
// nothing.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() {
        if (*this) ::CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

struct OwnedKey {
    HKEY handle = nullptr;
    OwnedKey() = default;
    OwnedKey(const OwnedKey&) = delete;
    OwnedKey& operator=(const OwnedKey&) = delete;
    ~OwnedKey() {
        if (handle) ::RegCloseKey(handle);
    }
};

class Section {
public:
    Section() { ::InitializeCriticalSection(&section_); }
    ~Section() { ::DeleteCriticalSection(&section_); }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    void enter() { ::EnterCriticalSection(&section_); }
    void leave() { ::LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class Held {
public:
    explicit Held(Section& section) : section_(section) { section_.enter(); }
    ~Held() { section_.leave(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    Section& section_;
};

}  // namespace kmxsim

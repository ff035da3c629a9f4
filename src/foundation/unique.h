// Move-only owners for Windows resources. Each kind of resource is one traits struct and one
// alias; there are no hand-written close paths anywhere else.
#pragma once

#include <windows.h>

#include <utility>

namespace kmx {

// Traits: `type`, `invalid()` and `close(type)`.
template <class Traits>
class Unique {
public:
    using type = typename Traits::type;

    Unique() noexcept : value_(Traits::invalid()) {}
    explicit Unique(type value) noexcept : value_(value) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : value_(other.take()) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) reset(other.take());
        return *this;
    }
    ~Unique() { reset(); }

    type get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Traits::invalid(); }

    // Closes the held value. The caller's last error survives: a destructor that runs between a
    // failing call and GetLastError() must not change the answer.
    void reset(type value = Traits::invalid()) noexcept {
        if (value_ != Traits::invalid()) {
            DWORD saved = ::GetLastError();
            Traits::close(value_);
            ::SetLastError(saved);
        }
        value_ = value;
    }

    [[nodiscard]] type take() noexcept { return std::exchange(value_, Traits::invalid()); }

    // For out-parameters: closes what is held and hands out the slot to fill.
    type* receive() noexcept {
        reset();
        return &value_;
    }

private:
    type value_;
};

struct HandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { ::CloseHandle(h); }
};
struct FileTraits {
    using type = HANDLE;
    static type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(type h) noexcept { ::CloseHandle(h); }
};
struct KeyTraits {
    using type = HKEY;
    static type invalid() noexcept { return nullptr; }
    static void close(type k) noexcept { ::RegCloseKey(k); }
};
struct ModuleTraits {
    using type = HMODULE;
    static type invalid() noexcept { return nullptr; }
    static void close(type m) noexcept { ::FreeLibrary(m); }
};

struct LocalMemoryTraits {
    using type = HLOCAL;
    static type invalid() noexcept { return nullptr; }
    static void close(type memory) noexcept { ::LocalFree(memory); }
};

struct SidTraits {
    using type = PSID;
    static type invalid() noexcept { return nullptr; }
    static void close(type sid) noexcept { ::FreeSid(sid); }
};

using UniqueHandle = Unique<HandleTraits>;  // events, mutexes, threads, processes
using UniqueFile = Unique<FileTraits>;      // CreateFile results
using UniqueKey = Unique<KeyTraits>;
using UniqueModule = Unique<ModuleTraits>;  // LoadLibrary results
using UniqueSid = Unique<SidTraits>;        // AllocateAndInitializeSid results
using UniqueLocal = Unique<LocalMemoryTraits>;  // what the system hands out with LocalAlloc

// A critical section that lives as long as its owner, and the scope that holds it.
class CriticalSection {
public:
    CriticalSection() noexcept { ::InitializeCriticalSection(&section_); }
    ~CriticalSection() { ::DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter() noexcept { ::EnterCriticalSection(&section_); }
    void leave() noexcept { ::LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class Lock {
public:
    explicit Lock(CriticalSection& section) noexcept : section_(section) { section_.enter(); }
    ~Lock() { section_.leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CriticalSection& section_;
};

}  // namespace kmx

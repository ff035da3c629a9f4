// SizedBuffer: the memory of a system call that says how much it needs (the IP-helper lists).
// Owned like any other resource: freed with the object, on every path.
#pragma once

#include <windows.h>

#include <vector>

namespace kmx {

class SizedBuffer {
public:
    // Asks `call(buffer, &size)` first without a buffer for the size, then with a buffer of
    // that size, again while the answer is ERROR_BUFFER_OVERFLOW (the list can grow between the
    // two calls), at most a few times. Returns the last answer.
    template <class Call>
    ULONG fill(Call&& call) {
        ULONG size = 0;
        ULONG answer = call(nullptr, &size);
        for (int attempt = 0; attempt < kAttempts && answer == ERROR_BUFFER_OVERFLOW; ++attempt) {
            storage.assign(size / sizeof(Unit) + 1, 0);
            size = static_cast<ULONG>(storage.size() * sizeof(Unit));
            answer = call(storage.data(), &size);
        }
        return answer;
    }

    template <class T>
    T* as() {
        return storage.empty() ? nullptr : reinterpret_cast<T*>(storage.data());
    }

private:
    using Unit = unsigned long long;  // keeps the records the system writes aligned
    static constexpr int kAttempts = 4;
    std::vector<Unit> storage;
};

}  // namespace kmx

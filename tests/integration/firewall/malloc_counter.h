// Counts the blocks of the process's COM allocator that are still allocated, through a malloc
// spy registered for the life of the object. Wine allocates BSTRs from that allocator; with its
// string cache off (OANOCACHE=1 in the firewall tests' environment) every SysFreeString returns
// the block at once, so a string that was not freed shows as one block more.
#pragma once

#include <windows.h>
// before the COM headers, which need its types
#include <objidl.h>

namespace kmxtest {

class MallocCounter {
public:
    MallocCounter();
    ~MallocCounter();
    MallocCounter(const MallocCounter&) = delete;
    MallocCounter& operator=(const MallocCounter&) = delete;

    // Blocks allocated and not freed since the counter was registered.
    long outstanding() const;
};

}  // namespace kmxtest

#include "binding/basicdll.h"

namespace kmx {

namespace {

struct ModuleTable {
    CriticalSection lock;
    std::map<HMODULE, int> counts;
};

ModuleTable& table() {
    static ModuleTable made;
    return made;
}
// Made at library load, before any export can run.
const ModuleTable& madeAtLoad = table();

}  // namespace

std::map<HMODULE, int>& moduleTable() {
    return table().counts;
}
CriticalSection& moduleTableLock() {
    return table().lock;
}

}  // namespace kmx

// A DLL loaded under a file name of the test's choosing: the settings root follows a module's
// file name, so tests name modules as products would.
#pragma once

#include <windows.h>

#include <string>

#include "foundation/unique.h"
#include "support/paths.h"
#include "support/simulator.h"

namespace kmxtest {

class ModuleCopy {
public:
    // Any small DLL of the build will do; the simulated client library is one.
    explicit ModuleCopy(const std::string& fileName)
        : copy_(clientLibraryPath(), binDir() + fileName),
          module_(::LoadLibraryA(copy_.path().c_str())) {}
    HMODULE get() const { return module_.get(); }

private:
    ScopedCopy copy_;
    kmx::UniqueModule module_;  // freed before the copy is deleted
};

}  // namespace kmxtest

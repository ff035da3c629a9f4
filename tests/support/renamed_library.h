// The library as another product would ship it: copied under another file name, with a client
// library of that name beside it (or none), loaded and initialised. The name decides the client
// library's name and the registry root, so a test can have both to itself.
#pragma once

#include <memory>
#include <string>

#include "support/library.h"
#include "support/paths.h"
#include "support/simulator.h"

namespace kmxtest {

class RenamedLibrary {
public:
    // `clientLibrary`: a file in the build folder copied as "<first four characters>dvcm.dll";
    // null for none.
    RenamedLibrary(const std::string& fileName, const char* clientLibrary)
        : library_(libraryPath(), binDir() + fileName) {
        // The first four characters of the file name, whatever they are ("wq.d" for wq.dll).
        const std::string prefix = fileName.substr(0, 4);
        if (clientLibrary)
            client_.reset(new ScopedCopy(binDir() + clientLibrary, binDir() + prefix + "dvcm.dll"));
        loaded_.reset(new LoadedLibrary(library_.path()));
    }
    const LoadedLibrary& operator*() const { return *loaded_; }
    const LoadedLibrary* operator->() const { return loaded_.get(); }

private:
    ScopedCopy library_;
    std::unique_ptr<ScopedCopy> client_;
    std::unique_ptr<LoadedLibrary> loaded_;  // freed before the copies are deleted
};

}  // namespace kmxtest

// Run-time binding of a system library, counted across the whole process: the first binding
// loads the library, later ones only count, the last one frees it. Functions are looked up by
// name; failures raise Win32Exception. A bare name is the system's library of that name, loaded
// by its full path in the system folder: never a copy the program's folder, the current
// directory or PATH would offer.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "foundation/exception.h"
#include "foundation/library_load.h"
#include "log/logger.h"
#include "foundation/unique.h"

namespace kmx {

class BasicDllBase;

// Hooks around the first load and the last unload of a library.
class DllHandler {
public:
    virtual ~DllHandler() = default;
    virtual void onLoad(BasicDllBase*) {}
    virtual void onUnload(BasicDllBase*) {}
};

// The process-wide count of bindings per loaded module, and the section that guards it. Both are
// made when the library loads, before any export can run.
std::map<HMODULE, int>& moduleTable();
CriticalSection& moduleTableLock();

class BasicDllBase {
public:
    virtual ~BasicDllBase() = default;
    const std::string& getLibraryName() const { return libraryName; }
    HMODULE getModule() const { return module; }

    // Never null: raises Win32Exception (the loader's code, the name at the end of the text)
    // when the library lacks the function. The binding stays valid.
    FARPROC getProcAddress(const std::string& procedureName) const {
        FARPROC address = ::GetProcAddress(module, procedureName.c_str());
        if (!address)
            KMX_THROW(Win32Exception,
                      "BasicDll<Handler>::getProcAddress() Unable to get proc address=" +
                          procedureName,
                      ::GetLastError());
        return address;
    }

protected:
    std::string libraryName;
    HMODULE module = nullptr;
};

template <class Handler>
class BasicDll : public BasicDllBase {
public:
    // Raises Win32Exception when the library cannot be loaded; no count changes then.
    BasicDll(const std::string& name, const Handler& handler) : handler(handler) { init(name); }
    explicit BasicDll(const std::string& name) : BasicDll(name, Handler()) {}
    BasicDll(const BasicDll&) = delete;
    BasicDll& operator=(const BasicDll&) = delete;

    // Never throws: a failure is written to the critical log instead.
    ~BasicDll() override {
        if (!module) return;
        try {
            Lock held(moduleTableLock());
            auto entry = moduleTable().find(module);
            if (entry != moduleTable().end() && --entry->second == 0) {
                handler.onUnload(this);
                ::FreeLibrary(module);
                module = nullptr;
            }
        } catch (...) {
            try {
                CriticalLog(
                    "tmrf", "DebugData",
                    "BasicDll<Handler>::~BasicDll(): Caught exception on '" + libraryName + "'",
                    nullptr);
            } catch (...) {
                // Nowhere left to report it; a destructor must not throw.
            }
        }
    }

    // `name`: a bare file name ("mpr.dll", from the system folder) or a full path.
    void init(const std::string& name) {
        libraryName = name;
        const std::string path = fullPathOf(name);
        Lock held(moduleTableLock());
        HMODULE loaded = ::GetModuleHandleA(path.c_str());
        auto entry = loaded ? moduleTable().find(loaded) : moduleTable().end();
        const int users = entry == moduleTable().end() ? 0 : entry->second;
        if (users < 1) {
            // Owned until the count is recorded: a handler or a table insertion that throws
            // must not leave the load behind.
            UniqueModule owned(loadLibraryAt(path));
            if (!owned)
                KMX_THROW(Win32Exception, "BasicDll<Handler>::init() Unable to load DLL=" + name,
                          ::GetLastError());
            module = owned.get();
            try {
                handler.onLoad(this);
                moduleTable()[module] = 1;
            } catch (...) {
                moduleTable().erase(module);
                module = nullptr;
                throw;  // `owned` frees the load
            }
            static_cast<void>(owned.take());  // the binding owns it from here
            return;
        }
        module = loaded;
        ++moduleTable()[loaded];
    }

    Handler& getHandler() { return handler; }

private:
    static std::string fullPathOf(const std::string& name) {
        if (isFullPath(name)) return name;
        std::string path;
        if (!systemLibraryPath(name, path))
            KMX_THROW(Win32Exception, "BasicDll<Handler>::init() No system folder for DLL=" + name,
                      ::GetLastError());
        return path;
    }

    Handler handler;
};

}  // namespace kmx

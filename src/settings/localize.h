// Where the product's settings live, decided by this library's own file name: its first four
// characters are the local id, the first two of them select a product family in the brand table,
// and everything is stored below HKEY_LOCAL_MACHINE\Software\<family key>\Kmx\.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// Key-path functions over a module's file name, into a caller's buffer of at least 260 bytes.
// Each returns 1 on success and 0 on failure (a null buffer gives 0).
int GetLocalId(HMODULE module, char* out);
// "Software\" + family key; 0 when no entry matched (the buffer then holds the fallback key), and
// 0 with the buffer unchanged when the local id cannot be read.
int GetBrandKey(HMODULE module, char* out);
int GetProductKey(HMODULE module, char* out);           // brand key + "\Kmx\"
int GetScopeKey(HMODULE module, int scope, char* out);  // Local, Shared, or the temporary key
int IsLaserFamily(HMODULE module);

// The names of this library (ownModule(), foundation/own_module.h): made on first use, read-only
// afterwards, freed by release() or when the library is unloaded.
class Localize {
public:
    // The instance, made by the first call. Raises Win32Exception when no module is recorded or
    // its file name cannot be read, and stores nothing, so that the next call tries again.
    static const Localize& getInstance();
    // Frees the instance; the next getInstance makes it again. Only while nothing uses it.
    static void release();

    std::string getLocalId() const { return localId; }
    std::string getProductKey() const { return productKey; }
    std::string getBrandKey() const { return brandKey; }
    std::string getScopeKey(int scope) const;

private:
    explicit Localize(HMODULE module);

    std::string localId;
    // The module's file name does not change: the paths are worked out once, at creation,
    // instead of on every settings operation.
    std::string brandKey;
    std::string productKey;
    std::string localScopeKey;
    std::string sharedScopeKey;
};

}  // namespace kmx

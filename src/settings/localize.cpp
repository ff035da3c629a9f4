/*
 * Builds registry key paths in steps from a module's file name: local id, brand key, product key,
 * scope key, each step using the ones before it. Localize runs that chain once for the library's
 * own module and keeps the results as strings. Its single instance is published through an atomic
 * pointer, while a critical section serialises making and freeing it.
 */
#include "settings/localize.h"

#include <atomic>
#include <cstring>

#include "foundation/ascii.h"
#include "foundation/exception.h"
#include "foundation/module_path.h"
#include "foundation/own_module.h"
#include "foundation/unique.h"
#include "settings/brand_table.h"

namespace kmx {

namespace {

constexpr int kPathBytes = 260;
const char kTemporaryKey[] = "Software\\NorvaneTemp\\temp";

CriticalSection& creationLock() {
    static CriticalSection section;  // made at library load, with the other statics
    return section;
}
// Makes the lock ahead of freedAtUnload below; statics are destroyed in reverse order, so the lock
// still exists when that destructor calls release().
const CriticalSection& madeAtLoad = creationLock();

std::atomic<Localize*> instance{nullptr};

// Plain memory, so freeing it at unload is safe under the loader lock: an installer that frees
// the library without Uninitialize does not keep the names of every load.
struct FreedAtUnload {
    ~FreedAtUnload() { Localize::release(); }
} freedAtUnload;

// The function's result is ignored because GetBrandKey answers 0 even after writing the fallback
// key; the zeroed buffer gives an empty string when nothing was written.
std::string fill(int (*function)(HMODULE, char*), HMODULE module) {
    char buffer[kPathBytes] = {};
    function(module, buffer);
    return buffer;
}

std::string scopeKeyOf(HMODULE module, int scope) {
    char buffer[kPathBytes] = {};
    GetScopeKey(module, scope, buffer);
    return buffer;
}

}  // namespace

int GetLocalId(HMODULE module, char* out) {
    if (!out) return 0;
    std::string path;
    if (!moduleFileName(module, path)) return 0;
    std::strcpy(out, asciiLower(fileNameOf(path).substr(0, 4)).c_str());
    return 1;
}

int GetBrandKey(HMODULE module, char* out) {
    if (!out) return 0;
    char localId[kPathBytes] = {};
    if (!GetLocalId(module, localId)) return 0;
    std::strcpy(out, "Software\\");
    if (const BrandEntry* entry = findBrand(localId)) {
        std::strcat(out, entry->familyKey);
        return 1;
    }
    std::strcat(out, kFallbackFamilyKey);
    return 0;
}

int GetProductKey(HMODULE module, char* out) {
    if (!out) return 0;
    char brand[kPathBytes] = {};
    // The buffer is tested, not the result: an id without a table entry still gets a product key,
    // under the fallback family.
    GetBrandKey(module, brand);
    if (!brand[0]) return 0;
    std::strcpy(out, brand);
    std::strcat(out, "\\Kmx\\");
    return 1;
}

int GetScopeKey(HMODULE module, int scope, char* out) {
    if (!out) return 0;
    if (scope != 0 && scope != 1) {
        std::strcpy(out, kTemporaryKey);
        return 1;
    }
    char product[kPathBytes] = {}, localId[kPathBytes] = {};
    if (!GetProductKey(module, product) || !GetLocalId(module, localId)) return 0;
    // With id "qzab" and scope 0 the key becomes Software\Quillzen Office\Kmx\Local\qzab\.
    std::string key = product;
    key += scope == 0 ? "Local\\" + std::string(localId) + "\\" : std::string("Shared\\");
    ::lstrcpynA(out, key.c_str(), kPathBytes);
    return 1;
}

int IsLaserFamily(HMODULE module) {
    char localId[kPathBytes] = {};
    if (!GetLocalId(module, localId)) return 0;
    // Goes on past a non-laser match, unlike findBrand: where entries share a code, one laser
    // entry is enough.
    for (const BrandEntry& entry : brandTable)
        if (brandCodeMatches(entry, localId) && entry.laserFamily != 0) return 1;
    return 0;
}

const Localize& Localize::getInstance() {
    if (const Localize* made = instance.load()) return *made;
    Lock lock(creationLock());
    // Tested again under the lock, as another thread may have made the instance while this one
    // waited.
    if (!instance.load()) instance.store(new Localize(ownModule()));
    return *instance.load();
}

void Localize::release() {
    Lock lock(creationLock());
    // Without an instance this deletes null, which does nothing, so repeated calls are fine.
    delete instance.exchange(nullptr);
}

Localize::Localize(HMODULE module) {
    // Null would name the program that loaded the library, not the library.
    if (!module)
        KMX_THROW(Win32Exception, "Localize::Localize(): no module recorded", ERROR_INVALID_HANDLE);
    std::string path;
    if (!moduleFileName(module, path))
        KMX_THROW(Win32Exception, "Localize::Localize(): GetModuleFileName failed",
                  ::GetLastError());
    char id[kPathBytes] = {};
    if (!GetLocalId(module, id))
        KMX_THROW(Win32Exception, "Localize::Localize(): GetLocalId failed", ::GetLastError());
    localId = id;
    brandKey = fill(GetBrandKey, module);
    productKey = fill(GetProductKey, module);
    localScopeKey = scopeKeyOf(module, 0);
    sharedScopeKey = scopeKeyOf(module, 1);
}

std::string Localize::getScopeKey(int scope) const {
    if (scope == 0) return localScopeKey;
    if (scope == 1) return sharedScopeKey;
    return kTemporaryKey;
}

}  // namespace kmx

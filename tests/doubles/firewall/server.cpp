// The recording firewall double as an in-process COM server: the four creatable classes of both
// firewall generations at their real class identifiers. Tests register this DLL in place of the
// system's firewall classes, then read the journal of what the library asked.
#include <windows.h>

#include <new>

#include "integration/firewall/firewall_classes.h"
#include "object_base.h"
#include "objects.h"
#include "recorder.h"

namespace fwdouble {

namespace {

volatile LONG serverLocks = 0;

class Factory final : public ComObject<IClassFactory> {
public:
    Factory(const char* className, IUnknown* (*create)())
        : className_(className), create_(create) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        const HRESULT answer = recordCall(std::string("create ") + className_);
        if (FAILED(answer)) return answer;
        IUnknown* object = create_();
        if (!object) return E_OUTOFMEMORY;
        const HRESULT found = object->QueryInterface(iid, out);
        object->Release();
        return found;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            ::InterlockedIncrement(&serverLocks);
        else
            ::InterlockedDecrement(&serverLocks);
        return S_OK;
    }

private:
    const char* className_;
    IUnknown* (*create_)();
};

struct ClassEntry {
    const CLSID& clsid;
    const char* name;
    IUnknown* (*create)();
};
const ClassEntry kClasses[] = {
    {kmx::kClsidNetFwMgr, "NetFwMgr", &createManager},
    {kmx::kClsidNetFwAuthorizedApplication, "NetFwAuthorizedApplication",
     &createAuthorizedApplication},
    {kmx::kClsidNetFwPolicy2, "NetFwPolicy2", &createPolicy2},
    {kmx::kClsidNetFwRule, "NetFwRule", &createRule},
};

}  // namespace

}  // namespace fwdouble

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const auto& entry : fwdouble::kClasses) {
        if (clsid != entry.clsid) continue;
        auto* factory = new (std::nothrow) fwdouble::Factory(entry.name, entry.create);
        if (!factory) return E_OUTOFMEMORY;
        const HRESULT found = factory->QueryInterface(iid, out);
        factory->Release();
        return found;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return fwdouble::liveObjects == 0 && fwdouble::serverLocks == 0 ? S_OK : S_FALSE;
}

// The double's objects alive in this process: 0 once every reference was released.
extern "C" __declspec(dllexport) LONG STDAPICALLTYPE FwDoubleLiveObjects() {
    return fwdouble::liveObjects;
}

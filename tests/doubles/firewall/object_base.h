// The common part of the double's objects: reference counting, the interface's identity, an
// IDispatch that is not offered, and a journal line when an object ends.
#pragma once

#include <windows.h>
// before the COM headers, which need its types
#include <netfw.h>

#include <new>
#include <string>
#include <type_traits>

#include "recorder.h"

namespace fwdouble {

// Objects alive in this process, for leak checks.
extern volatile LONG liveObjects;

// One COM interface with its identity and a reference count; the object ends with its last
// reference.
template <class Interface>
class ComObject : public Interface {
public:
    virtual ~ComObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == __uuidof(Interface) ||
            (std::is_base_of<IDispatch, Interface>::value && iid == IID_IDispatch)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

private:
    volatile LONG references_ = 1;
};

// A firewall object: counted among the live objects, journaled when it ends.
template <class Interface>
class DoubleObject : public ComObject<Interface> {
public:
    explicit DoubleObject(const char* className) : className_(className) {
        ::InterlockedIncrement(&liveObjects);
    }
    ~DoubleObject() override {
        recordEvent("release " + className_);
        ::InterlockedDecrement(&liveObjects);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

protected:
    // Journals the call under "<interface>::<method>" and answers as configured, else with
    // `refusal` (a refusal the firewall itself would make).
    HRESULT call(const char* interfaceName, const char* method, const std::string& arguments = "",
                 HRESULT refusal = S_OK) {
        return recordCall(std::string(interfaceName) + "::" + method, arguments, refusal);
    }
    // A getter that hands out a new object of ours, unless told to fail.
    template <class Object, class Out>
    HRESULT handOut(const char* interfaceName, const char* method, Out** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        const HRESULT answer = call(interfaceName, method);
        if (FAILED(answer)) return answer;
        *out = new (std::nothrow) Object();
        return *out ? answer : E_OUTOFMEMORY;
    }

private:
    std::string className_;
};

}  // namespace fwdouble

// A method the library calls: journaled with its one argument as `format` writes it.
#define FWDOUBLE_RECORDED(interfaceName, method, type, format) \
    HRESULT STDMETHODCALLTYPE method(type value) override {    \
        return call(interfaceName, #method, format(value));    \
    }

// A method the library has no business calling: journaled as unexpected, answered E_NOTIMPL.
#define FWDOUBLE_UNEXPECTED(interfaceName, method, parameters) \
    HRESULT STDMETHODCALLTYPE method parameters override {     \
        call(interfaceName, #method, "unexpected");            \
        return E_NOTIMPL;                                      \
    }

// The common part of the double's objects: reference counting, the interface's identity, an
// IDispatch that is not offered, and a journal line when an object ends.
#pragma once

#include <windows.h>
// before the COM headers, which need its types
#include <netfw.h>

#include <new>
#include <string>

#include "recorder.h"

namespace fwdouble {

// Objects alive in this process, for leak checks.
extern volatile LONG liveObjects;

template <class Interface>
class DoubleObject : public Interface {
public:
    explicit DoubleObject(const char* className) : className_(className) {
        ::InterlockedIncrement(&liveObjects);
    }
    virtual ~DoubleObject() {
        recordEvent("release " + className_);
        ::InterlockedDecrement(&liveObjects);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Interface)) {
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
    // Journals the call under "<interface>::<method>" and answers as configured.
    HRESULT call(const char* interfaceName, const char* method, const std::string& arguments = "") {
        return recordCall(std::string(interfaceName) + "::" + method, arguments);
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
    volatile LONG references_ = 1;
};

}  // namespace fwdouble

// A method the library has no business calling: journaled as unexpected, answered E_NOTIMPL.
#define FWDOUBLE_UNEXPECTED(interfaceName, method, parameters) \
    HRESULT STDMETHODCALLTYPE method parameters override {     \
        call(interfaceName, #method, "unexpected");            \
        return E_NOTIMPL;                                      \
    }

#include "integration/firewall/application_rule.h"

#include <string>
#include <vector>

#include "integration/firewall/firewall_classes.h"
#include "integration/firewall/firewall_profile.h"
#include "windows/com.h"
#include "windows/wide_case.h"

namespace kmx {

namespace {

using RuleList = std::vector<ComPtr<INetFwRule>>;

// The rule's properties in the order the firewall is given them. The first refusal ends the
// description: a rule without its program, action or name would let every program through.
HRESULT describeRule(INetFwRule* rule, const Bstr& imagePath, const Bstr& displayName,
                     bool enabled) {
    const Bstr noGroup(L"");
    const Bstr anyPort(L"*");
    const Bstr allInterfaces(L"ALL");
    if (!noGroup.get() || !anyPort.get() || !allInterfaces.get()) return E_OUTOFMEMORY;
    HRESULT hr = rule->put_Name(displayName.get());
    if (SUCCEEDED(hr)) hr = rule->put_ApplicationName(imagePath.get());
    if (SUCCEEDED(hr)) hr = rule->put_Description(displayName.get());
    if (SUCCEEDED(hr)) hr = rule->put_LocalPorts(anyPort.get());
    if (SUCCEEDED(hr)) hr = rule->put_Grouping(noGroup.get());
    if (SUCCEEDED(hr)) hr = rule->put_InterfaceTypes(allInterfaces.get());
    if (SUCCEEDED(hr)) hr = rule->put_Profiles(NET_FW_PROFILE2_ALL);
    if (SUCCEEDED(hr)) hr = rule->put_Action(NET_FW_ACTION_ALLOW);
    if (SUCCEEDED(hr)) hr = rule->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
    return hr;
}

// The policy's rule collection, once the policy can tell its current profiles (the rule is for
// all of them; a policy that cannot is not one to trust with a rule).
HRESULT openRules(ComPtr<INetFwRules>& rules) {
    ComPtr<INetFwPolicy2> policy;
    HRESULT hr = ::CoCreateInstance(kClsidNetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER,
                                    kIidINetFwPolicy2, policy.receiveVoid());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = policy->get_Rules(rules.receive()))) return hr;
    LONG currentProfiles = 0;
    return policy->get_CurrentProfileTypes(&currentProfiles);
}

// The collection's rules whose program is `imagePath` and, when `name` is given, whose name is
// exactly `name`. Collected before anything changes: the collection is not changed under its
// own enumerator.
HRESULT rulesOf(INetFwRules* rules, const wchar_t* imagePath, const wchar_t* name,
                RuleList& found) {
    ComPtr<IUnknown> unknown;
    HRESULT hr = rules->get__NewEnum(unknown.receive());
    if (FAILED(hr)) return hr;
    if (!unknown) return E_POINTER;
    ComPtr<IEnumVARIANT> items;
    if (FAILED(hr = unknown->QueryInterface(IID_IEnumVARIANT, items.receiveVoid()))) return hr;
    for (;;) {
        VARIANT item;
        ::VariantInit(&item);
        ULONG fetched = 0;
        hr = items->Next(1, &item, &fetched);
        if (FAILED(hr)) return hr;
        if (hr != S_OK || fetched == 0) return S_OK;
        ComPtr<INetFwRule> rule;
        hr = item.vt == VT_DISPATCH && item.pdispVal
                 ? item.pdispVal->QueryInterface(kIidINetFwRule, rule.receiveVoid())
                 : E_NOINTERFACE;
        ::VariantClear(&item);
        if (FAILED(hr)) return hr;
        Bstr application(nullptr), ruleName(nullptr);
        if (FAILED(hr = rule->get_ApplicationName(application.receive()))) return hr;
        if (!application.get() || !equalIgnoringCase(application.get(), imagePath)) continue;
        if (name) {
            if (FAILED(hr = rule->get_Name(ruleName.receive()))) return hr;
            if (!ruleName.get() || std::wstring(ruleName.get()) != name) continue;
        }
        found.push_back(std::move(rule));
    }
}

// Removes exactly `rule`: the collection removes by name, and another program's rule may carry
// the same one, so the rule is first given a name no other rule has.
HRESULT removeRule(INetFwRules* rules, INetFwRule* rule) {
    GUID unique;
    HRESULT hr = ::CoCreateGuid(&unique);
    if (FAILED(hr)) return hr;
    wchar_t name[40] = {};
    if (::StringFromGUID2(unique, name, 40) == 0) return E_UNEXPECTED;
    const Bstr removing(name);
    if (!removing.get()) return E_OUTOFMEMORY;
    if (FAILED(hr = rule->put_Name(removing.get()))) return hr;
    return rules->Remove(removing.get());
}

// A refused property or removal answers its own code.
int refusal(HRESULT hr) {
    return static_cast<int>(failureCode(hr));
}

int addRule(const Bstr& imagePath, const Bstr& displayName, bool enabled) {
    ComPtr<INetFwRules> rules;
    HRESULT hr = openRules(rules);
    if (FAILED(hr)) return ERROR_GEN_FAILURE;
    RuleList existing;
    if (FAILED(hr = rulesOf(rules.get(), imagePath.get(), displayName.get(), existing)))
        return ERROR_GEN_FAILURE;
    if (existing.empty()) {
        ComPtr<INetFwRule> rule;
        if (FAILED(hr = ::CoCreateInstance(kClsidNetFwRule, nullptr, CLSCTX_INPROC_SERVER,
                                           kIidINetFwRule, rule.receiveVoid())))
            return ERROR_GEN_FAILURE;
        if (FAILED(hr = describeRule(rule.get(), imagePath, displayName, enabled)))
            return refusal(hr);
        return SUCCEEDED(rules->Add(rule.get())) ? 0 : ERROR_GEN_FAILURE;
    }
    // Repairs and upgrades: the rule already made is brought to the wanted state, and the
    // copies earlier installs may have left go.
    if (FAILED(hr = describeRule(existing.front().get(), imagePath, displayName, enabled)))
        return refusal(hr);
    for (std::size_t i = 1; i < existing.size(); ++i)
        if (FAILED(hr = removeRule(rules.get(), existing[i].get()))) return refusal(hr);
    return 0;
}

int removeRules(const Bstr& imagePath) {
    ComPtr<INetFwRules> rules;
    HRESULT hr = openRules(rules);
    if (FAILED(hr)) return ERROR_GEN_FAILURE;
    RuleList existing;
    if (FAILED(hr = rulesOf(rules.get(), imagePath.get(), nullptr, existing)))
        return ERROR_GEN_FAILURE;
    for (const ComPtr<INetFwRule>& rule : existing)
        if (FAILED(hr = removeRule(rules.get(), rule.get()))) return refusal(hr);
    return 0;
}

// Runs `work` inside an apartment of the calling thread.
template <class Work>
int inApartment(Work work) {
    const ComApartment apartment(COINIT_APARTMENTTHREADED);
    if (!apartment.usable()) return ERROR_GEN_FAILURE;
    return work();
}

}  // namespace

int addApplicationRule(const wchar_t* imagePath, const wchar_t* displayName, bool enabled) {
    return inApartment([&] {
        const Bstr path(imagePath);
        const Bstr name(displayName);
        if (!path.get() || !name.get()) return static_cast<int>(ERROR_OUTOFMEMORY);
        return addRule(path, name, enabled);
    });
}

int removeApplicationRules(const wchar_t* imagePath) {
    return inApartment([&] {
        const Bstr path(imagePath);
        if (!path.get()) return static_cast<int>(ERROR_OUTOFMEMORY);
        return removeRules(path);
    });
}

}  // namespace kmx

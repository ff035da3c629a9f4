#include "integration/firewall/application_rule.h"

#include <functional>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "integration/firewall/firewall_classes.h"
#include "integration/firewall/firewall_profile.h"
#include "log/logger.h"
#include "windows/com.h"
#include "windows/wide_case.h"

namespace kmx {

namespace {

using RuleList = std::vector<ComPtr<INetFwRule>>;

std::string hresultText(HRESULT hr) {
    return "0x" + hex(static_cast<unsigned long>(hr), 8);
}

// A refused property that only restates what the rule already is: the rule stays as wanted, and
// the log keeps what the firewall said.
void noteRefusal(const char* setter, HRESULT hr) {
    logLibraryNotice(std::string("addApplicationRule(): the firewall refused INetFwRule::") +
                     setter + " " + hresultText(hr) + "; the rule keeps that property as it is");
}

struct Setter {
    const char* name;
    // Whether the property decides what the rule lets through.
    bool decides;
    std::function<HRESULT()> put;
};

// Gives `rule` each property in turn. A refusal of one that decides what the rule lets through
// ends it with that refusal; a refusal of any other is noted, and the next one follows.
HRESULT putProperties(const std::vector<Setter>& setters) {
    for (const Setter& setter : setters) {
        const HRESULT hr = setter.put();
        if (SUCCEEDED(hr)) continue;
        if (setter.decides) return hr;
        noteRefusal(setter.name, hr);
    }
    return S_OK;
}

// A new rule's properties, in the order the firewall is given them. Its name, program, action
// and enabled state decide what it lets through: a rule without its program would let every
// program through, one without its action or enabled state is not the rule asked for. The
// description, any local port, no group, every interface type and every profile restate what a
// new rule already is; Windows even refuses the local ports of a rule whose protocol (any, here)
// has none, and the rule is then exactly the one wanted.
HRESULT describeNewRule(INetFwRule* rule, const Bstr& imagePath, const Bstr& displayName,
                        bool enabled) {
    const Bstr noGroup(L"");
    const Bstr anyPort(L"*");
    const Bstr allInterfaces(L"ALL");
    if (!noGroup.get() || !anyPort.get() || !allInterfaces.get()) return E_OUTOFMEMORY;
    const VARIANT_BOOL on = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return putProperties({
        {"put_Name", true, [&] { return rule->put_Name(displayName.get()); }},
        {"put_ApplicationName", true, [&] { return rule->put_ApplicationName(imagePath.get()); }},
        {"put_Description", false, [&] { return rule->put_Description(displayName.get()); }},
        {"put_LocalPorts", false, [&] { return rule->put_LocalPorts(anyPort.get()); }},
        {"put_Grouping", false, [&] { return rule->put_Grouping(noGroup.get()); }},
        {"put_InterfaceTypes", false,
         [&] { return rule->put_InterfaceTypes(allInterfaces.get()); }},
        {"put_Profiles", false, [&] { return rule->put_Profiles(NET_FW_PROFILE2_ALL); }},
        {"put_Action", true, [&] { return rule->put_Action(NET_FW_ACTION_ALLOW); }},
        {"put_Enabled", true, [&] { return rule->put_Enabled(on); }},
    });
}

// A rule of this library's own made by an earlier install: its shape already is what is wanted,
// so only its enabled state and description are given again. The enabled state comes first: when
// it is refused nothing has changed at all, and a refused description leaves a rule that lets
// through exactly what is wanted.
HRESULT adoptRule(INetFwRule* rule, const Bstr& displayName, bool enabled) {
    const VARIANT_BOOL on = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return putProperties({
        {"put_Enabled", true, [&] { return rule->put_Enabled(on); }},
        {"put_Description", false, [&] { return rule->put_Description(displayName.get()); }},
    });
}

// The policy's rule collection. Adding asks the policy for its current profiles as well (the
// rule is for all of them; a policy that cannot tell is not one to trust with a rule); removing
// needs nothing of them.
HRESULT openRules(ComPtr<INetFwRules>& rules, bool askProfiles) {
    ComPtr<INetFwPolicy2> policy;
    HRESULT hr = ::CoCreateInstance(kClsidNetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER,
                                    kIidINetFwPolicy2, policy.receiveVoid());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = policy->get_Rules(rules.receive()))) return hr;
    if (!askProfiles) return S_OK;
    LONG currentProfiles = 0;
    return policy->get_CurrentProfileTypes(&currentProfiles);
}

// Whether `rule` has the shape this library makes: inbound, allowing, any protocol, in no group,
// for the program `imagePath` (compared ignoring case, as Windows compares paths) and, when
// `name` is given, named exactly `name`. Any other rule for the program was made by someone else
// (an administrator's block rule, the TCP and UDP rules Windows' prompt makes, a group's, an
// outbound one), and what it decides is not this library's to change.
HRESULT isOwnRule(INetFwRule* rule, const wchar_t* imagePath, const wchar_t* name, bool& own) {
    own = false;
    Bstr application(nullptr);
    HRESULT hr = rule->get_ApplicationName(application.receive());
    if (FAILED(hr)) return hr;
    if (!application.get() || !equalIgnoringCase(application.get(), imagePath)) return S_OK;
    if (name) {
        Bstr ruleName(nullptr);
        if (FAILED(hr = rule->get_Name(ruleName.receive()))) return hr;
        if (!ruleName.get() || std::wstring(ruleName.get()) != name) return S_OK;
    }
    NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_OUT;
    if (FAILED(hr = rule->get_Direction(&direction))) return hr;
    if (direction != NET_FW_RULE_DIR_IN) return S_OK;
    NET_FW_ACTION action = NET_FW_ACTION_BLOCK;
    if (FAILED(hr = rule->get_Action(&action))) return hr;
    if (action != NET_FW_ACTION_ALLOW) return S_OK;
    LONG protocol = 0;
    if (FAILED(hr = rule->get_Protocol(&protocol))) return hr;
    if (protocol != kAnyProtocol) return S_OK;
    Bstr group(nullptr);
    if (FAILED(hr = rule->get_Grouping(group.receive()))) return hr;
    own = !group.get() || group.get()[0] == L'\0';
    return S_OK;
}

// The collection's rules of this library's own shape for `imagePath` (and `name`, when given).
// Collected before anything changes: the collection is not changed under its own enumerator.
HRESULT ownRules(INetFwRules* rules, const wchar_t* imagePath, const wchar_t* name,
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
        bool own = false;
        if (FAILED(hr = isOwnRule(rule.get(), imagePath, name, own))) return hr;
        if (own) found.push_back(std::move(rule));
    }
}

// Removes exactly `rule`: the collection removes by name, and another rule may carry the same
// one, so the rule is first given a name no other rule has. A refused removal gives the rule its
// name back.
HRESULT removeRule(INetFwRules* rules, INetFwRule* rule) {
    Bstr original(nullptr);
    HRESULT hr = rule->get_Name(original.receive());
    if (FAILED(hr)) return hr;
    GUID unique;
    if (FAILED(hr = ::CoCreateGuid(&unique))) return hr;
    wchar_t name[40] = {};
    if (::StringFromGUID2(unique, name, 40) == 0) return E_UNEXPECTED;
    const Bstr removing(name);
    if (!removing.get()) return E_OUTOFMEMORY;
    if (FAILED(hr = rule->put_Name(removing.get()))) return hr;
    if (FAILED(hr = rules->Remove(removing.get()))) rule->put_Name(original.get());
    return hr;
}

// A refused property or removal answers its own code.
int refusal(HRESULT hr) {
    return static_cast<int>(failureCode(hr));
}

int addRule(const Bstr& imagePath, const Bstr& displayName, bool enabled) {
    ComPtr<INetFwRules> rules;
    HRESULT hr = openRules(rules, true);
    if (FAILED(hr)) return ERROR_GEN_FAILURE;
    RuleList own;
    if (FAILED(hr = ownRules(rules.get(), imagePath.get(), displayName.get(), own)))
        return ERROR_GEN_FAILURE;
    if (own.empty()) {
        ComPtr<INetFwRule> rule;
        if (FAILED(hr = ::CoCreateInstance(kClsidNetFwRule, nullptr, CLSCTX_INPROC_SERVER,
                                           kIidINetFwRule, rule.receiveVoid())))
            return ERROR_GEN_FAILURE;
        if (FAILED(hr = describeNewRule(rule.get(), imagePath, displayName, enabled)))
            return refusal(hr);
        return SUCCEEDED(rules->Add(rule.get())) ? 0 : ERROR_GEN_FAILURE;
    }
    // Repairs and upgrades: the rule an earlier install made is kept, and the copies earlier
    // installs may have left go.
    if (FAILED(hr = adoptRule(own.front().get(), displayName, enabled))) return refusal(hr);
    for (std::size_t i = 1; i < own.size(); ++i)
        if (FAILED(hr = removeRule(rules.get(), own[i].get()))) return refusal(hr);
    return 0;
}

// A clean-up after the removal through the per-profile list, whose answer stands: rules that
// cannot be reached or read change nothing and answer 0. Only a rule of this library's own that
// stays because its removal was refused answers (that refusal): the caller must know it stands.
int removeRules(const Bstr& imagePath) {
    ComPtr<INetFwRules> rules;
    if (FAILED(openRules(rules, false))) return 0;
    RuleList own;
    if (FAILED(ownRules(rules.get(), imagePath.get(), nullptr, own))) return 0;
    for (const ComPtr<INetFwRule>& rule : own) {
        const HRESULT hr = removeRule(rules.get(), rule.get());
        if (FAILED(hr)) return refusal(hr);
    }
    return 0;
}

// Runs `work` inside an apartment of the calling thread; `unusable` when COM cannot be used.
template <class Work>
int inApartment(int unusable, Work work) {
    const ComApartment apartment(COINIT_APARTMENTTHREADED);
    if (!apartment.usable()) return unusable;
    return work();
}

}  // namespace

int addApplicationRule(const wchar_t* imagePath, const wchar_t* displayName, bool enabled) {
    return inApartment(ERROR_GEN_FAILURE, [&] {
        const Bstr path(imagePath);
        const Bstr name(displayName);
        if (!path.get() || !name.get()) return static_cast<int>(ERROR_OUTOFMEMORY);
        return addRule(path, name, enabled);
    });
}

int removeApplicationRules(const wchar_t* imagePath) {
    return inApartment(0, [&] {
        const Bstr path(imagePath);
        if (!path.get()) return static_cast<int>(ERROR_OUTOFMEMORY);
        return removeRules(path);
    });
}

}  // namespace kmx

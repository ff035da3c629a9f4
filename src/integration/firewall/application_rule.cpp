#include "integration/firewall/application_rule.h"

#include "integration/firewall/firewall_classes.h"
#include "windows/com.h"

namespace kmx {

namespace {

// The rule's properties in the order the firewall is given them. Setters' answers are not looked
// at: the rule is judged by whether the collection accepts it.
void describeRule(INetFwRule* rule, const Bstr& imagePath, const Bstr& displayName, bool enabled) {
    const Bstr noGroup(L"");
    const Bstr anyPort(L"*");
    const Bstr allInterfaces(L"ALL");
    rule->put_Name(displayName.get());
    rule->put_ApplicationName(imagePath.get());
    rule->put_Description(displayName.get());
    rule->put_LocalPorts(anyPort.get());
    rule->put_Grouping(noGroup.get());
    rule->put_InterfaceTypes(allInterfaces.get());
    rule->put_Profiles(NET_FW_PROFILE2_ALL);
    rule->put_Action(NET_FW_ACTION_ALLOW);
    rule->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT addRule(const Bstr& imagePath, const Bstr& displayName, bool enabled) {
    ComPtr<INetFwPolicy2> policy;
    HRESULT hr = ::CoCreateInstance(kClsidNetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER,
                                    kIidINetFwPolicy2, policy.receiveVoid());
    if (FAILED(hr)) return hr;
    ComPtr<INetFwRules> rules;
    if (FAILED(hr = policy->get_Rules(rules.receive()))) return hr;
    // Only whether the policy can tell its current profiles matters: the rule is for all.
    LONG currentProfiles = 0;
    if (FAILED(hr = policy->get_CurrentProfileTypes(&currentProfiles))) return hr;
    ComPtr<INetFwRule> rule;
    if (FAILED(hr = ::CoCreateInstance(kClsidNetFwRule, nullptr, CLSCTX_INPROC_SERVER,
                                       kIidINetFwRule, rule.receiveVoid())))
        return hr;
    describeRule(rule.get(), imagePath, displayName, enabled);
    return rules->Add(rule.get());
}

}  // namespace

int addApplicationRule(const wchar_t* imagePath, const wchar_t* displayName, bool enabled) {
    const ComApartment apartment(COINIT_APARTMENTTHREADED);
    if (!apartment.usable()) return ERROR_GEN_FAILURE;
    const Bstr path(imagePath);
    const Bstr name(displayName);
    return SUCCEEDED(addRule(path, name, enabled)) ? 0 : ERROR_GEN_FAILURE;
}

}  // namespace kmx

#include "objects.h"

#include "object_base.h"

namespace fwdouble {

volatile LONG liveObjects = 0;

namespace {

std::string number(long value) {
    return std::to_string(value);
}

std::string mask(long value) {
    return hex(static_cast<unsigned long>(value));
}

// ---- the per-profile generation ----

class AuthorizedApplication : public DoubleObject<INetFwAuthorizedApplication> {
public:
    AuthorizedApplication() : DoubleObject("NetFwAuthorizedApplication") {}
    static constexpr const char* kName = "INetFwAuthorizedApplication";

    FWDOUBLE_RECORDED(kName, put_Name, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_ProcessImageFileName, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_Enabled, VARIANT_BOOL, text)
    FWDOUBLE_UNEXPECTED(kName, get_Name, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_ProcessImageFileName, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_IpVersion, (NET_FW_IP_VERSION*))
    FWDOUBLE_UNEXPECTED(kName, put_IpVersion, (NET_FW_IP_VERSION))
    FWDOUBLE_UNEXPECTED(kName, get_Scope, (NET_FW_SCOPE*))
    FWDOUBLE_UNEXPECTED(kName, put_Scope, (NET_FW_SCOPE))
    FWDOUBLE_UNEXPECTED(kName, get_RemoteAddresses, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, put_RemoteAddresses, (BSTR))
    FWDOUBLE_UNEXPECTED(kName, get_Enabled, (VARIANT_BOOL*))
};

class AuthorizedApplications : public DoubleObject<INetFwAuthorizedApplications> {
public:
    AuthorizedApplications() : DoubleObject("NetFwAuthorizedApplications") {}
    static constexpr const char* kName = "INetFwAuthorizedApplications";

    HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication* app) override {
        return call(kName, "Add", app ? "application" : "(null)");
    }
    FWDOUBLE_RECORDED(kName, Remove, BSTR, text)
    FWDOUBLE_UNEXPECTED(kName, get_Count, (LONG*))
    FWDOUBLE_UNEXPECTED(kName, Item, (BSTR, INetFwAuthorizedApplication**))
    FWDOUBLE_UNEXPECTED(kName, get__NewEnum, (IUnknown**))
};

class Profile : public DoubleObject<INetFwProfile> {
public:
    Profile() : DoubleObject("NetFwProfile") {}
    static constexpr const char* kName = "INetFwProfile";

    HRESULT STDMETHODCALLTYPE
    get_AuthorizedApplications(INetFwAuthorizedApplications** out) override {
        return handOut<AuthorizedApplications>(kName, "get_AuthorizedApplications", out);
    }
    FWDOUBLE_UNEXPECTED(kName, get_Type, (NET_FW_PROFILE_TYPE*))
    FWDOUBLE_UNEXPECTED(kName, get_FirewallEnabled, (VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, put_FirewallEnabled, (VARIANT_BOOL))
    FWDOUBLE_UNEXPECTED(kName, get_ExceptionsNotAllowed, (VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, put_ExceptionsNotAllowed, (VARIANT_BOOL))
    FWDOUBLE_UNEXPECTED(kName, get_NotificationsDisabled, (VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, put_NotificationsDisabled, (VARIANT_BOOL))
    FWDOUBLE_UNEXPECTED(kName, get_UnicastResponsesToMulticastBroadcastDisabled, (VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, put_UnicastResponsesToMulticastBroadcastDisabled, (VARIANT_BOOL))
    FWDOUBLE_UNEXPECTED(kName, get_RemoteAdminSettings, (INetFwRemoteAdminSettings**))
    FWDOUBLE_UNEXPECTED(kName, get_IcmpSettings, (INetFwIcmpSettings**))
    FWDOUBLE_UNEXPECTED(kName, get_GloballyOpenPorts, (INetFwOpenPorts**))
    FWDOUBLE_UNEXPECTED(kName, get_Services, (INetFwServices**))
};

class Policy : public DoubleObject<INetFwPolicy> {
public:
    Policy() : DoubleObject("NetFwPolicy") {}
    static constexpr const char* kName = "INetFwPolicy";

    HRESULT STDMETHODCALLTYPE get_CurrentProfile(INetFwProfile** out) override {
        return handOut<Profile>(kName, "get_CurrentProfile", out);
    }
    FWDOUBLE_UNEXPECTED(kName, GetProfileByType, (NET_FW_PROFILE_TYPE, INetFwProfile**))
};

class Manager : public DoubleObject<INetFwMgr> {
public:
    Manager() : DoubleObject("NetFwMgr") {}
    static constexpr const char* kName = "INetFwMgr";

    HRESULT STDMETHODCALLTYPE get_LocalPolicy(INetFwPolicy** out) override {
        return handOut<Policy>(kName, "get_LocalPolicy", out);
    }
    FWDOUBLE_UNEXPECTED(kName, get_CurrentProfileType, (NET_FW_PROFILE_TYPE*))
    FWDOUBLE_UNEXPECTED(kName, RestoreDefaults, ())
    FWDOUBLE_UNEXPECTED(kName, IsPortAllowed,
                        (BSTR, NET_FW_IP_VERSION, LONG, BSTR, NET_FW_IP_PROTOCOL, VARIANT*,
                         VARIANT*))
    FWDOUBLE_UNEXPECTED(kName, IsIcmpTypeAllowed,
                        (NET_FW_IP_VERSION, BSTR, BYTE, VARIANT*, VARIANT*))
};

// ---- the rule-based generation ----

class Rule : public DoubleObject<INetFwRule> {
public:
    Rule() : DoubleObject("NetFwRule") {}
    static constexpr const char* kName = "INetFwRule";

    FWDOUBLE_RECORDED(kName, put_Name, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_Description, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_ApplicationName, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_ServiceName, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_Protocol, LONG, number)
    FWDOUBLE_RECORDED(kName, put_LocalPorts, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_RemotePorts, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_LocalAddresses, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_RemoteAddresses, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_IcmpTypesAndCodes, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_Direction, NET_FW_RULE_DIRECTION, number)
    HRESULT STDMETHODCALLTYPE put_Interfaces(VARIANT) override {
        return call(kName, "put_Interfaces", "variant");
    }
    FWDOUBLE_RECORDED(kName, put_InterfaceTypes, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_Enabled, VARIANT_BOOL, text)
    FWDOUBLE_RECORDED(kName, put_Grouping, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_Profiles, LONG, mask)
    FWDOUBLE_RECORDED(kName, put_EdgeTraversal, VARIANT_BOOL, text)
    FWDOUBLE_RECORDED(kName, put_Action, NET_FW_ACTION, number)
    FWDOUBLE_UNEXPECTED(kName, get_Name, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_Description, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_ApplicationName, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_ServiceName, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_Protocol, (LONG*))
    FWDOUBLE_UNEXPECTED(kName, get_LocalPorts, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_RemotePorts, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_LocalAddresses, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_RemoteAddresses, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_IcmpTypesAndCodes, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_Direction, (NET_FW_RULE_DIRECTION*))
    FWDOUBLE_UNEXPECTED(kName, get_Interfaces, (VARIANT*))
    FWDOUBLE_UNEXPECTED(kName, get_InterfaceTypes, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_Enabled, (VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, get_Grouping, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_Profiles, (LONG*))
    FWDOUBLE_UNEXPECTED(kName, get_EdgeTraversal, (VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, get_Action, (NET_FW_ACTION*))
};

class Rules : public DoubleObject<INetFwRules> {
public:
    Rules() : DoubleObject("NetFwRules") {}
    static constexpr const char* kName = "INetFwRules";

    HRESULT STDMETHODCALLTYPE Add(INetFwRule* rule) override {
        return call(kName, "Add", rule ? "rule" : "(null)");
    }
    FWDOUBLE_UNEXPECTED(kName, get_Count, (LONG*))
    FWDOUBLE_UNEXPECTED(kName, Remove, (BSTR))
    FWDOUBLE_UNEXPECTED(kName, Item, (BSTR, INetFwRule**))
    FWDOUBLE_UNEXPECTED(kName, get__NewEnum, (IUnknown**))
};

class Policy2 : public DoubleObject<INetFwPolicy2> {
public:
    Policy2() : DoubleObject("NetFwPolicy2") {}
    static constexpr const char* kName = "INetFwPolicy2";

    HRESULT STDMETHODCALLTYPE get_Rules(INetFwRules** out) override {
        return handOut<Rules>(kName, "get_Rules", out);
    }
    HRESULT STDMETHODCALLTYPE get_CurrentProfileTypes(LONG* profiles) override {
        if (!profiles) return E_POINTER;
        *profiles = NET_FW_PROFILE2_PRIVATE;
        return call(kName, "get_CurrentProfileTypes");
    }
    FWDOUBLE_UNEXPECTED(kName, get_FirewallEnabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, put_FirewallEnabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
    FWDOUBLE_UNEXPECTED(kName, get_ExcludedInterfaces, (NET_FW_PROFILE_TYPE2, VARIANT*))
    FWDOUBLE_UNEXPECTED(kName, put_ExcludedInterfaces, (NET_FW_PROFILE_TYPE2, VARIANT))
    FWDOUBLE_UNEXPECTED(kName, get_BlockAllInboundTraffic, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, put_BlockAllInboundTraffic, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
    FWDOUBLE_UNEXPECTED(kName, get_NotificationsDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, put_NotificationsDisabled, (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
    FWDOUBLE_UNEXPECTED(kName, get_UnicastResponsesToMulticastBroadcastDisabled,
                        (NET_FW_PROFILE_TYPE2, VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, put_UnicastResponsesToMulticastBroadcastDisabled,
                        (NET_FW_PROFILE_TYPE2, VARIANT_BOOL))
    FWDOUBLE_UNEXPECTED(kName, get_ServiceRestriction, (INetFwServiceRestriction**))
    FWDOUBLE_UNEXPECTED(kName, EnableRuleGroup, (LONG, BSTR, VARIANT_BOOL))
    FWDOUBLE_UNEXPECTED(kName, IsRuleGroupEnabled, (LONG, BSTR, VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, RestoreLocalFirewallDefaults, ())
    FWDOUBLE_UNEXPECTED(kName, get_DefaultInboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION*))
    FWDOUBLE_UNEXPECTED(kName, put_DefaultInboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION))
    FWDOUBLE_UNEXPECTED(kName, get_DefaultOutboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION*))
    FWDOUBLE_UNEXPECTED(kName, put_DefaultOutboundAction, (NET_FW_PROFILE_TYPE2, NET_FW_ACTION))
    FWDOUBLE_UNEXPECTED(kName, get_IsRuleGroupCurrentlyEnabled, (BSTR, VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, get_LocalPolicyModifyState, (NET_FW_MODIFY_STATE*))
};

}  // namespace

IUnknown* createManager() {
    return new (std::nothrow) Manager();
}
IUnknown* createAuthorizedApplication() {
    return new (std::nothrow) AuthorizedApplication();
}
IUnknown* createPolicy2() {
    return new (std::nothrow) Policy2();
}
IUnknown* createRule() {
    return new (std::nothrow) Rule();
}

}  // namespace fwdouble

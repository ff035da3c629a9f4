/*
 * Builds the COM objects that take the place of the Windows firewall in its two generations. In
 * the older one a caller walks from Manager through Policy and Profile to AuthorizedApplications,
 * whose Add and Remove reach only the journal. In the newer one Policy2 hands out Rules, which
 * reads and writes the rule store and hands out Rule objects and a RuleEnumerator. The collections
 * hold no rules themselves, so two Rules objects see the same ones. The store is changed only
 * after the call has been journaled and its answer is no failure.
 */
#include "objects.h"

#include <algorithm>
#include <vector>

#include "object_base.h"
#include "rule_store.h"

namespace fwdouble {

// Changed only through the Interlocked functions, so objects may be made and released on different
// threads. It is back at 0 once each object has had its last Release; a higher value then means a
// leaked reference.
volatile LONG liveObjects = 0;

namespace {

std::string number(long value) {
    return std::to_string(value);
}

// The cast keeps the bit pattern, so 2 reads 0x00000002 and -1 reads 0xFFFFFFFF.
std::string mask(long value) {
    return hex(static_cast<unsigned long>(value));
}

// ---- the per-profile generation ----

class AuthorizedApplication : public DoubleObject<INetFwAuthorizedApplication> {
public:
    AuthorizedApplication() : DoubleObject("NetFwAuthorizedApplication") {}
    static constexpr const char* kName = "INetFwAuthorizedApplication";

    // The values set here are not kept: the journal line is their only trace, for example
    // INetFwAuthorizedApplication::put_Enabled(VARIANT_TRUE). The declared type of the argument
    // picks the overload of text that writes it.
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

    // Journals only whether an application was passed; which one it was shows in the lines of its
    // own setters. A null still gets the configured answer, S_OK by default. No reference is
    // taken, so the application ends when the caller lets go of it.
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
        // Each call makes a new object whose one reference goes to the caller. The profile keeps
        // no pointer to it, so either of the two can be released first.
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

// Start of the older chain: get_LocalPolicy, get_CurrentProfile, then get_AuthorizedApplications.
// When a test makes one step fail, its out pointer stays null and the objects behind it are never
// made, so their release lines are missing from the journal too.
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

// A text property of a rule, kept in its record.
#define FWDOUBLE_STORED_TEXT(method, field)                  \
    HRESULT STDMETHODCALLTYPE method(BSTR value) override {   \
        return putText(#method, value, &StoredRule::field); \
    }

// A rule: made by the library (kept nowhere until INetFwRules::Add stores it), or one of the
// store's rules handed out by the collection, whose every change is written to the store at once,
// as the firewall's own rule objects do.
class Rule : public DoubleObject<INetFwRule> {
public:
    Rule() : DoubleObject("NetFwRule") {}
    // The copy includes the record's id, which is what lets later changes through this object
    // reach the store. Delegating to Rule() keeps the live count and the class name in one place.
    explicit Rule(const StoredRule& stored) : Rule() { data_ = stored; }
    static constexpr const char* kName = "INetFwRule";

    const StoredRule& data() const { return data_; }
    // Called by Rules::Add with the id the store gave out. From then on a setter that is not
    // refused updates that record as well as this object's copy.
    void storedAs(long id) { data_.id = id; }

    FWDOUBLE_STORED_TEXT(put_Name, name)
    FWDOUBLE_STORED_TEXT(put_Description, description)
    FWDOUBLE_STORED_TEXT(put_ApplicationName, applicationName)
    // Windows refuses local ports until the protocol is one that has ports.
    HRESULT STDMETHODCALLTYPE put_LocalPorts(BSTR value) override {
        // Tested against this object's own copy, so the protocol has to be set before the ports.
        // After put_Protocol(6), which is TCP, the ports are taken. With 256, any protocol, the
        // journal shows INetFwRule::put_LocalPorts("80") -> 0x80070057 and the former ports stay.
        const bool hasPorts = data_.protocol == NET_FW_IP_PROTOCOL_TCP ||
                              data_.protocol == NET_FW_IP_PROTOCOL_UDP;
        return change("put_LocalPorts", text(value),
                      [&](StoredRule& r) { r.localPorts = wide(value); },
                      hasPorts ? S_OK : E_INVALIDARG);
    }
    FWDOUBLE_STORED_TEXT(put_Grouping, grouping)
    FWDOUBLE_STORED_TEXT(put_InterfaceTypes, interfaceTypes)
    HRESULT STDMETHODCALLTYPE put_Profiles(LONG value) override {
        // Written in hex because the value is a set of profile bits: domain and private, 1 | 2,
        // reads 0x00000003.
        return change("put_Profiles", mask(value), [&](StoredRule& r) { r.profiles = value; });
    }
    HRESULT STDMETHODCALLTYPE put_Action(NET_FW_ACTION value) override {
        return change("put_Action", number(value), [&](StoredRule& r) { r.action = value; });
    }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override {
        // The journal is stricter than the record. VARIANT_TRUE is -1, so a caller that passes 1
        // is journaled as "?", while the record counts any value but VARIANT_FALSE as enabled.
        return change("put_Enabled", text(value),
                      [&](StoredRule& r) { r.enabled = value != VARIANT_FALSE; });
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* out) override {
        // The getters answer from this object's copy and do not read the store, so a change made
        // through another Rule object for the same record does not show here.
        return hand("get_Name", data_.name, out);
    }
    HRESULT STDMETHODCALLTYPE get_ApplicationName(BSTR* out) override {
        return hand("get_ApplicationName", data_.applicationName, out);
    }
    HRESULT STDMETHODCALLTYPE get_Grouping(BSTR* out) override {
        return hand("get_Grouping", data_.grouping, out);
    }
    HRESULT STDMETHODCALLTYPE get_Direction(NET_FW_RULE_DIRECTION* out) override {
        // The cast gives the value the type that out points to; handNumber has one template
        // parameter for both and would not compile with two different types.
        return handNumber("get_Direction", static_cast<NET_FW_RULE_DIRECTION>(data_.direction), out);
    }
    HRESULT STDMETHODCALLTYPE get_Protocol(LONG* out) override {
        return handNumber("get_Protocol", data_.protocol, out);
    }
    HRESULT STDMETHODCALLTYPE get_Action(NET_FW_ACTION* out) override {
        return handNumber("get_Action", static_cast<NET_FW_ACTION>(data_.action), out);
    }
    HRESULT STDMETHODCALLTYPE put_Protocol(LONG value) override {
        return change("put_Protocol", number(value), [&](StoredRule& r) { r.protocol = value; });
    }
    HRESULT STDMETHODCALLTYPE put_Direction(NET_FW_RULE_DIRECTION value) override {
        return change("put_Direction", number(value), [&](StoredRule& r) { r.direction = value; });
    }
    // These setters leave the record as it is. Their values do not reach the store and cannot be
    // read back, since the matching getters answer E_NOTIMPL.
    FWDOUBLE_RECORDED(kName, put_ServiceName, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_RemotePorts, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_LocalAddresses, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_RemoteAddresses, BSTR, text)
    FWDOUBLE_RECORDED(kName, put_IcmpTypesAndCodes, BSTR, text)
    HRESULT STDMETHODCALLTYPE put_Interfaces(VARIANT) override {
        // The content of the VARIANT is not spelled out; the fixed word only shows that the call
        // was made.
        return call(kName, "put_Interfaces", "variant");
    }
    FWDOUBLE_RECORDED(kName, put_EdgeTraversal, VARIANT_BOOL, text)
    FWDOUBLE_UNEXPECTED(kName, get_Description, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_ServiceName, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_LocalPorts, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_RemotePorts, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_LocalAddresses, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_RemoteAddresses, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_IcmpTypesAndCodes, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_Interfaces, (VARIANT*))
    FWDOUBLE_UNEXPECTED(kName, get_InterfaceTypes, (BSTR*))
    FWDOUBLE_UNEXPECTED(kName, get_Enabled, (VARIANT_BOOL*))
    FWDOUBLE_UNEXPECTED(kName, get_Profiles, (LONG*))
    FWDOUBLE_UNEXPECTED(kName, get_EdgeTraversal, (VARIANT_BOOL*))

private:
    // COM treats a null BSTR as an empty string, but building a std::wstring from a null pointer
    // is undefined, hence the test. The record cannot tell the two apart afterwards; the journal
    // can, with (null) against "".
    static std::wstring wide(BSTR value) { return value ? std::wstring(value) : std::wstring(); }

    // Journals the setter; when it is not refused (by the test, or by the double itself as
    // `refusal` says), the property changes, in the store too.
    template <class Apply>
    HRESULT change(const char* method, const std::string& arguments, Apply apply,
                   HRESULT refusal = S_OK) {
        const HRESULT answer = call(kName, method, arguments, refusal);
        if (FAILED(answer)) return answer;
        // For a stored rule apply runs on this object's copy and again on the freshly loaded
        // record, so it must set the property from the caller's value and not build on what is
        // there. Only this one property is written to the record, which preserves what other Rule
        // objects have changed in it.
        apply(data_);
        // The ids from appendRule start at 1, so 0 can mean a rule that is not in the store.
        if (data_.id != 0) {
            std::vector<StoredRule> rules = loadRules();
            // If the record has been removed meanwhile, no id matches and the rules are saved as
            // they were loaded; a setter does not bring a removed rule back.
            for (StoredRule& stored : rules)
                if (stored.id == data_.id) apply(stored);
            saveRules(rules);
        }
        return answer;
    }
    // The member pointer lets the text setters share one body: put_Name passes &StoredRule::name,
    // and the lambda assigns that member in whichever record it is given. It refers to locals of
    // this call, which is sound because change runs it before returning.
    HRESULT putText(const char* method, BSTR value, std::wstring StoredRule::*field) {
        return change(method, text(value), [&](StoredRule& r) { r.*field = wide(value); });
    }
    // The caller owns the returned string and frees it with SysFreeString. The pointer is nulled
    // before the call is journaled, so a configured failure leaves null behind. An empty value
    // gives an allocated BSTR of length 0, which is why null can be read as a failed allocation.
    HRESULT hand(const char* method, const std::wstring& value, BSTR* out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        const HRESULT answer = call(kName, method);
        if (FAILED(answer)) return answer;
        *out = ::SysAllocString(value.c_str());
        return *out ? answer : E_OUTOFMEMORY;
    }
    template <class Number>
    HRESULT handNumber(const char* method, Number value, Number* out) {
        if (!out) return E_POINTER;
        const HRESULT answer = call(kName, method);
        // After a failure the caller's variable keeps its former value, unlike in hand, which
        // nulls the pointer.
        if (SUCCEEDED(answer)) *out = value;
        return answer;
    }

    // For a stored rule this is a snapshot, kept in step only with changes made through this
    // object.
    StoredRule data_;
};

// The collection's enumerator: the rules stored when it was made, each as a VT_DISPATCH.
class RuleEnumerator : public ComObject<IEnumVARIANT> {
public:
    // IEnumVARIANT derives from IUnknown and not from IDispatch, so DoubleObject, which overrides
    // the IDispatch methods, cannot be the base. The live count and the release line are therefore
    // kept here as well.
    explicit RuleEnumerator(std::vector<StoredRule> rules) : rules_(std::move(rules)) {
        ::InterlockedIncrement(&liveObjects);
    }
    ~RuleEnumerator() override {
        recordEvent("release RuleEnumerator");
        ::InterlockedDecrement(&liveObjects);
    }
    static constexpr const char* kName = "IEnumVARIANT";

    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        // A caller asking for one item can tell from S_OK or S_FALSE whether it got it. For more
        // than one, only fetched says how many items were filled.
        if (!items || (count > 1 && !fetched)) return E_POINTER;
        const HRESULT answer = recordCall(std::string(kName) + "::Next", number(count));
        if (FAILED(answer)) return answer;
        ULONG given = 0;
        // With three rules, Next(2) fills two items and answers S_OK. The following Next(2) fills
        // one, sets fetched to 1 and answers S_FALSE, and a further one fills none.
        for (; given < count && next_ < rules_.size(); ++given, ++next_) {
            Rule* rule = new (std::nothrow) Rule(rules_[next_]);
            if (!rule) return E_OUTOFMEMORY;
            ::VariantInit(&items[given]);
            // The new rule's one reference passes to the VARIANT, and the caller drops it with
            // VariantClear. VariantInit overwrites the item without freeing what it held, so the
            // caller must pass in empty items.
            items[given].vt = VT_DISPATCH;
            items[given].pdispVal = rule;
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        recordCall(std::string(kName) + "::Skip", "unexpected");
        // Clamped to the end: at position 3 of five rules, Skip(4) gives min(5, 7) = 5, so next_
        // does not pass the size.
        next_ = std::min<std::size_t>(rules_.size(), next_ + count);
        return next_ < rules_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        recordCall(std::string(kName) + "::Reset", "unexpected");
        // Starts again on the same snapshot; rules added to the store since then do not appear.
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
        recordCall(std::string(kName) + "::Clone", "unexpected");
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

private:
    std::vector<StoredRule> rules_;
    std::size_t next_ = 0;
};

// The store's rules. Names need not be unique: Add of a second rule of a name keeps both, and
// Remove takes the first of that name away and does nothing when there is none.
class Rules : public DoubleObject<INetFwRules> {
public:
    Rules() : DoubleObject("NetFwRules") {}
    static constexpr const char* kName = "INetFwRules";

    HRESULT STDMETHODCALLTYPE Add(INetFwRule* rule) override {
        const HRESULT answer = call(kName, "Add", rule ? "rule" : "(null)");
        if (FAILED(answer)) return answer;
        // Checked after journaling, so that a null still leaves the line INetFwRules::Add((null)).
        if (!rule) return E_POINTER;
        // Only this double's rules reach it.
        auto* ours = static_cast<Rule*>(rule);
        // appendRule stores a copy and returns its id, for example 4 when the highest stored id is
        // 3. Giving that id to the caller's object makes its later setters write to the new
        // record. The object itself is not kept and no reference is taken.
        ours->storedAs(appendRule(ours->data()));
        return answer;
    }
    HRESULT STDMETHODCALLTYPE Remove(BSTR name) override {
        const HRESULT answer = call(kName, "Remove", text(name));
        if (FAILED(answer)) return answer;
        if (!name) return E_INVALIDARG;
        std::vector<StoredRule> rules = loadRules();
        // The loop must end after the erase, which invalidates r. Names are compared unit by unit,
        // so case counts: removing "app" leaves "App" in place. Without a match the store is not
        // rewritten.
        for (auto r = rules.begin(); r != rules.end(); ++r)
            if (r->name == name) {
                rules.erase(r);
                saveRules(rules);
                break;
            }
        return answer;
    }
    HRESULT STDMETHODCALLTYPE Item(BSTR name, INetFwRule** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const HRESULT answer = call(kName, "Item", text(name));
        if (FAILED(answer)) return answer;
        // Searches in the order of the store, so the first of several rules with one name is
        // found. The Rule made from it carries the record's id, and changes through it are written
        // back.
        for (const StoredRule& stored : loadRules())
            if (name && stored.name == name) {
                *out = new (std::nothrow) Rule(stored);
                return *out ? answer : E_OUTOFMEMORY;
            }
        // Reached for a null name too. The call has already been journaled with its own answer, so
        // a search that finds nothing shows no "-> 0x80070002" in the journal.
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        if (!count) return E_POINTER;
        const HRESULT answer = call(kName, "get_Count");
        // Counted from the store on each call, so rules added through another Rules object are
        // included.
        if (SUCCEEDED(answer)) *count = static_cast<LONG>(loadRules().size());
        return answer;
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The enumerator made below gets its own copy of the rules as they are now, so a caller
        // may add or remove rules while walking it without disturbing the walk.
        const HRESULT answer = call(kName, "get__NewEnum");
        if (FAILED(answer)) return answer;
        *out = new (std::nothrow) RuleEnumerator(loadRules());
        return *out ? answer : E_OUTOFMEMORY;
    }
};

class Policy2 : public DoubleObject<INetFwPolicy2> {
public:
    Policy2() : DoubleObject("NetFwPolicy2") {}
    static constexpr const char* kName = "INetFwPolicy2";

    HRESULT STDMETHODCALLTYPE get_Rules(INetFwRules** out) override {
        return handOut<Rules>(kName, "get_Rules", out);
    }
    // Fixed at the private profile, whatever network the machine is on, so a test does not depend
    // on where it runs.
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

// The interfaces form a single chain of bases, so the conversion to IUnknown needs no cast.
// Callers reach INetFwMgr through QueryInterface, which adds a reference of its own, and still
// have to release this first one.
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

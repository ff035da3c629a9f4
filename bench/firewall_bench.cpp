// The firewall exports against the recording double (registered for the run, journal off),
// each beside the same COM calls made directly. The floor makes them on the bench's own thread,
// whose apartment lives for the whole run; every export call starts a worker thread with an
// apartment of its own for the per-profile interface, and the same design makes the bare calls
// that way too. The bench's apartment stays alive on both sides, so no worker sets up or tears
// down COM for the whole process.
#include <windows.h>
// before the COM headers, which need its types
#include <objbase.h>

#include <memory>
#include <vector>

#include "bench.h"
#include "firewall_double.h"
#include "integration/firewall/firewall_classes.h"
#include "support/library.h"
#include "windows/com.h"
#include "windows/thread.h"

namespace {

using kmx::Bstr;
using kmx::ComPtr;

const char kAdd[] = "<PROGRAMPATH>C:\\kmx\\a.exe</PROGRAMPATH><DISPLAYNAME>A</DISPLAYNAME>";
const char kRemove[] = "<PROGRAMPATH>C:\\kmx\\a.exe</PROGRAMPATH>";

std::unique_ptr<kmxtest::FirewallDouble> firewall;
std::unique_ptr<kmxtest::LoadedLibrary> library;

void setUp() {
    firewall.reset(new kmxtest::FirewallDouble());
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_JOURNAL", nullptr);
    library.reset(new kmxtest::LoadedLibrary());
}

void tearDown() {
    library.reset();
    firewall.reset();
}

// The per-profile calls: manager, policy, current profile, then `work` with it.
template <class Work>
void withProfile(Work&& work) {
    ComPtr<INetFwMgr> manager;
    ComPtr<INetFwPolicy> policy;
    ComPtr<INetFwProfile> profile;
    if (SUCCEEDED(::CoCreateInstance(kmx::kClsidNetFwMgr, nullptr, CLSCTX_INPROC_SERVER,
                                     kmx::kIidINetFwMgr, manager.receiveVoid())) &&
        SUCCEEDED(manager->get_LocalPolicy(policy.receive())) &&
        SUCCEEDED(policy->get_CurrentProfile(profile.receive())))
        work(profile.get());
}

void probe() {
    withProfile([](INetFwProfile*) {});
}

void removeApplication() {
    withProfile([](INetFwProfile* profile) {
        ComPtr<INetFwAuthorizedApplications> applications;
        if (FAILED(profile->get_AuthorizedApplications(applications.receive()))) return;
        Bstr path(L"C:\\kmx\\a.exe");
        applications->Remove(path.get());
    });
}

// The rule-based calls: policy, its rules and, for adding, its current profile types (removal
// asks nothing of them).
bool openRules(ComPtr<INetFwRules>& rules, bool askProfiles) {
    ComPtr<INetFwPolicy2> policy;
    LONG profiles = 0;
    return SUCCEEDED(::CoCreateInstance(kmx::kClsidNetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER,
                                        kmx::kIidINetFwPolicy2, policy.receiveVoid())) &&
           SUCCEEDED(policy->get_Rules(rules.receive())) &&
           (!askProfiles || SUCCEEDED(policy->get_CurrentProfileTypes(&profiles)));
}

// Whether `rule` is of the library's shape for C:\kmx\a.exe: inbound, allowing, any protocol,
// in no group, and named `name` when one is given; read in the order the library reads them.
bool ofOwnShape(INetFwRule* rule, const wchar_t* name) {
    Bstr application(nullptr), ruleName(nullptr), group(nullptr);
    NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_OUT;
    NET_FW_ACTION action = NET_FW_ACTION_BLOCK;
    LONG protocol = 0;
    return SUCCEEDED(rule->get_ApplicationName(application.receive())) && application.get() &&
           lstrcmpiW(application.get(), L"C:\\kmx\\a.exe") == 0 &&
           (!name || (SUCCEEDED(rule->get_Name(ruleName.receive())) && ruleName.get() &&
                      lstrcmpW(ruleName.get(), name) == 0)) &&
           SUCCEEDED(rule->get_Direction(&direction)) && direction == NET_FW_RULE_DIR_IN &&
           SUCCEEDED(rule->get_Action(&action)) && action == NET_FW_ACTION_ALLOW &&
           SUCCEEDED(rule->get_Protocol(&protocol)) && protocol == kmx::kAnyProtocol &&
           SUCCEEDED(rule->get_Grouping(group.receive())) && (!group.get() || !group.get()[0]);
}

// Every rule of that shape, looked for through the rules' enumerator.
std::vector<ComPtr<INetFwRule>> rulesOfProgram(INetFwRules* rules, const wchar_t* name) {
    std::vector<ComPtr<INetFwRule>> found;
    ComPtr<IUnknown> unknown;
    ComPtr<IEnumVARIANT> items;
    if (FAILED(rules->get__NewEnum(unknown.receive())) ||
        FAILED(unknown->QueryInterface(IID_IEnumVARIANT, items.receiveVoid())))
        return found;
    VARIANT item;
    ::VariantInit(&item);
    ULONG fetched = 0;
    while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) {
        ComPtr<INetFwRule> rule;
        item.pdispVal->QueryInterface(kmx::kIidINetFwRule, rule.receiveVoid());
        ::VariantClear(&item);
        if (rule && ofOwnShape(rule.get(), name)) found.push_back(std::move(rule));
    }
    return found;
}

// A new rule: its name, program, action and enabled state must hold; the description, local
// ports, group, interface types and profiles only restate what a new rule is, and a refusal of
// one of them (the double refuses the local ports of a rule of any protocol, as Windows does)
// does not stop it.
void addRule() {
    Bstr path(L"C:\\kmx\\a.exe"), name(L"A"), none(L""), any(L"*"), all(L"ALL");
    ComPtr<INetFwRules> rules;
    ComPtr<INetFwRule> rule;
    if (!openRules(rules, true) || !rulesOfProgram(rules.get(), name.get()).empty() ||
        FAILED(::CoCreateInstance(kmx::kClsidNetFwRule, nullptr, CLSCTX_INPROC_SERVER,
                                  kmx::kIidINetFwRule, rule.receiveVoid())))
        return;
    if (FAILED(rule->put_Name(name.get())) || FAILED(rule->put_ApplicationName(path.get())))
        return;
    rule->put_Description(name.get());
    rule->put_LocalPorts(any.get());
    rule->put_Grouping(none.get());
    rule->put_InterfaceTypes(all.get());
    rule->put_Profiles(NET_FW_PROFILE2_ALL);
    if (SUCCEEDED(rule->put_Action(NET_FW_ACTION_ALLOW)) &&
        SUCCEEDED(rule->put_Enabled(VARIANT_TRUE)))
        rules->Add(rule.get());
}

// Each rule of the program renamed to a name of its own, then removed by it.
void removeRules() {
    ComPtr<INetFwRules> rules;
    if (!openRules(rules, false)) return;
    for (const ComPtr<INetFwRule>& rule : rulesOfProgram(rules.get(), nullptr)) {
        Bstr original(nullptr);
        if (FAILED(rule->get_Name(original.receive()))) continue;
        GUID unique;
        wchar_t text[40];
        ::CoCreateGuid(&unique);
        ::StringFromGUID2(unique, text, 40);
        Bstr removing(text);
        if (SUCCEEDED(rule->put_Name(removing.get()))) rules->Remove(removing.get());
    }
}

// `work` on a new thread in a single-threaded apartment of its own, waited for.
void onFreshWorker(void (*work)()) {
    kmx::RunnableFunction body(
        [](void* argument) -> unsigned {
            kmx::ComApartment apartment(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            reinterpret_cast<void (*)()>(argument)();
            return 0;
        },
        reinterpret_cast<void*>(work));
    kmx::Thread worker(&body);
    worker.start();
    worker.wait(INFINITE);
}

int createP2P() {
    return library->get<int(__cdecl*)()>("CreateP2PExceptions")();
}

void addAndRemove() {
    library->params("AddProgramFirewallException")(kAdd);
    library->params("RemoveProgramFirewallException")(kRemove);
}

const char kWorkerPerCall[] =
    "every call asks the firewall on a worker thread with a COM apartment of its own, and the "
    "rule is made in an apartment joined for the call, so that the installer's own thread and "
    "apartment stay as they were and nothing of COM outlives the call";

// The apartment of the bench's own thread, alive for the rows' run: the floor makes its calls
// there.
std::unique_ptr<kmx::ComApartment> benchApartment;

void setUpWithApartment() {
    setUp();
    benchApartment.reset(new kmx::ComApartment(COINIT_APARTMENTTHREADED));
}

void tearDownWithApartment() {
    benchApartment.reset();
    tearDown();
}

}  // namespace

KMX_BENCH_ROWS {
    kmxbench::addRow(kmxbench::Row("CreateP2PExceptions, double", &createP2P, &probe, 300,
                                   &setUpWithApartment, &tearDownWithApartment)
                         .sameDesign([] { onFreshWorker(&probe); }, kWorkerPerCall));
    // Windows 7 (the bench's own version): the rule on the caller's thread, the list's removal on
    // a worker and then the program's rules on the caller's thread, each after a probe.
    kmxbench::addRow(kmxbench::Row("Add+RemoveProgramFirewallException, double", &addAndRemove,
                                   [] {
                                       probe();
                                       addRule();
                                       probe();
                                       removeApplication();
                                       removeRules();
                                   },
                                   200, &setUpWithApartment, &tearDownWithApartment)
                         .sameDesign(
                             [] {
                                 onFreshWorker(&probe);
                                 {
                                     kmx::ComApartment apartment(COINIT_APARTMENTTHREADED);
                                     addRule();
                                 }
                                 onFreshWorker(&probe);
                                 onFreshWorker(&removeApplication);
                                 kmx::ComApartment apartment(COINIT_APARTMENTTHREADED);
                                 removeRules();
                             },
                             kWorkerPerCall));
}

/*
 * Puts the test DLL in place of the firewall's COM classes by rewriting their registry entries,
 * and writes the former entries back when the object goes. The tests and the DLL meet only through
 * the process environment, which names the journal file, the rules file and the calls to fail, and
 * through one exported counter. Two objects must not live at once, since both would use the same
 * keys and variables. The free functions at the end build the journal lines that tests compare
 * with.
 */
#include "firewall_double.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/paths.h"

namespace kmxtest {

namespace {

// The firewall's class identifiers, as registry key names.
const char* const kClassKeys[] = {
    "Software\\Classes\\CLSID\\{304CE942-6E39-40D8-943A-B913C40C9CD4}\\InprocServer32",
    "Software\\Classes\\CLSID\\{EC9846B3-2762-4A6B-A214-6ACB603462D2}\\InprocServer32",
    "Software\\Classes\\CLSID\\{E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}\\InprocServer32",
    "Software\\Classes\\CLSID\\{2C5BC43E-3369-4C33-AB0C-BE9469677AF4}\\InprocServer32",
};

std::string readText(HKEY key, const char* name) {
    char value[MAX_PATH * 2] = {};
    // A registry string may be stored without its terminator; holding back one byte of the zeroed
    // buffer guarantees one.
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
        ERROR_SUCCESS)
        return "";
    return value;
}

void writeText(HKEY key, const char* name, const std::string& text) {
    // The size of a REG_SZ value counts the terminator, hence the added one.
    EXPECT_EQ(ERROR_SUCCESS,
              ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1)));
}

// Registrations of this 32-bit process land in the 32-bit view, where 32-bit COM looks.
kmx::UniqueKey openClassKey(const std::string& path, bool create) {
    kmx::UniqueKey key;
    if (create)
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                          nullptr, key.receive(), nullptr);
    else
        ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WRITE, key.receive());
    return key;
}

}  // namespace

FirewallDouble::FirewallDouble() : module_(::LoadLibraryA((binDir() + "kmxfwdouble.dll").c_str())) {
    EXPECT_TRUE(module_) << "cannot load the firewall double: " << ::GetLastError();
    // The process id keeps parallel processes apart, the serial number successive objects within
    // one process.
    static int serial = 0;
    journalPath_ = kmxtest::tempPath("kmxfwdouble-" + std::to_string(::GetCurrentProcessId()) +
                                     "-" + std::to_string(++serial) + ".txt");
    ::DeleteFileA(journalPath_.c_str());
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_JOURNAL", journalPath_.c_str());
    // Cuts the four characters of ".txt", so "x-1.txt" gives "x-1-rules.txt".
    rulesPath_ = journalPath_.substr(0, journalPath_.size() - 4) + "-rules.txt";
    ::DeleteFileA(rulesPath_.c_str());
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_RULES", rulesPath_.c_str());
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_FAIL", nullptr);
    for (const char* path : kClassKeys) {
        // Has to look before the creating call below, after which the key would exist in any case
        // and the destructor could not tell whether to delete or restore it.
        kmx::UniqueKey existing = openClassKey(path, false);
        SavedClass saved{path, static_cast<bool>(existing), "", ""};
        if (existing) {
            saved.server = readText(existing.get(), nullptr);
            saved.threadingModel = readText(existing.get(), "ThreadingModel");
        }
        saved_.push_back(saved);
        kmx::UniqueKey key = openClassKey(path, true);
        EXPECT_TRUE(key) << path;
        writeText(key.get(), nullptr, binDir() + "kmxfwdouble.dll");
        writeText(key.get(), "ThreadingModel", "Both");
    }
}

FirewallDouble::~FirewallDouble() {
    for (const SavedClass& saved : saved_) {
        // The key was made by the constructor, so there are no values to write back.
        if (!saved.existed) {
            ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, saved.key.c_str());
            continue;
        }
        kmx::UniqueKey key = openClassKey(saved.key, false);
        writeText(key.get(), nullptr, saved.server);
        writeText(key.get(), "ThreadingModel", saved.threadingModel);
    }
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_JOURNAL", nullptr);
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_FAIL", nullptr);
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_RULES", nullptr);
    ::DeleteFileA(journalPath_.c_str());
    ::DeleteFileA(rulesPath_.c_str());
}

std::vector<std::string> FirewallDouble::journal() const {
    std::ifstream in(journalPath_);
    std::vector<std::string> lines;
    // A missing file ends the loop at once, so a journal that was deleted or never written reads
    // as empty.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void FirewallDouble::clearJournal() const {
    ::DeleteFileA(journalPath_.c_str());
}

// Replaces the whole list, so failures set by an earlier call no longer apply.
void FirewallDouble::failCalls(const std::string& rules) const {
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_FAIL", rules.c_str());
}

long FirewallDouble::liveObjects() const {
    auto count = reinterpret_cast<LONG(WINAPI*)()>(
        reinterpret_cast<void*>(::GetProcAddress(module_.get(), "FwDoubleLiveObjects")));
    // With -1 a test that expects 0 fails when the counter cannot be found, instead of passing
    // unnoticed.
    return count ? count() : -1;
}

std::vector<std::string> profileWorker(const std::vector<std::string>& work) {
    // The objects are released in the reverse of the order they were obtained; without work the
    // result is these six lines.
    return std::vector<std::string>{"create NetFwMgr", "INetFwMgr::get_LocalPolicy",
                                    "INetFwPolicy::get_CurrentProfile"} +
           work +
           std::vector<std::string>{"release NetFwProfile", "release NetFwPolicy",
                                    "release NetFwMgr"};
}

std::vector<std::string> operator+(std::vector<std::string> lines,
                                   const std::vector<std::string>& more) {
    // The left operand is a copy, so a chain of + keeps its order and changes none of the caller's
    // lists.
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

}  // namespace kmxtest

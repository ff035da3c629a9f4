// The firewall exports of the real library against the recording double, in a child process
// that runs as the Windows version its launcher chose.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firewall_double.h"
#include "support/child_process.h"
#include "support/library.h"

namespace kmxtest {

const char kProgramPath[] = "C:\\Program Files\\Kmx\\kmxscan.exe";
const char kDisplayName[] = "Kmx Scan";
const char kAddParams[] =
    "<PROGRAMPATH>C:\\Program Files\\Kmx\\kmxscan.exe</PROGRAMPATH><DISPLAYNAME>Kmx "
    "Scan</DISPLAYNAME>";
const char kRemoveParams[] = "<PROGRAMPATH>C:\\Program Files\\Kmx\\kmxscan.exe</PROGRAMPATH>";

// The journal lines of a worker that reaches the profile and then, with it, adds the program
// through the per-profile interface.
inline std::vector<std::string> authorizedApplicationAdd() {
    return profileWorker({
        "INetFwProfile::get_AuthorizedApplications",
        "create NetFwAuthorizedApplication",
        "INetFwAuthorizedApplication::put_ProcessImageFileName(\"" + std::string(kProgramPath) +
            "\")",
        "INetFwAuthorizedApplication::put_Name(\"Kmx Scan\")",
        "INetFwAuthorizedApplication::put_Enabled(VARIANT_TRUE)",
        "INetFwAuthorizedApplications::Add(application)",
        "release NetFwAuthorizedApplication",
        "release NetFwAuthorizedApplications",
    });
}

inline std::vector<std::string> authorizedApplicationRemove() {
    return profileWorker({
        "INetFwProfile::get_AuthorizedApplications",
        "INetFwAuthorizedApplications::Remove(\"" + std::string(kProgramPath) + "\")",
        "release NetFwAuthorizedApplications",
    });
}

class FirewallExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!inChild()) GTEST_SKIP() << "runs in a child process";
    }
    void TearDown() override {
        if (inChild()) {
            EXPECT_EQ(0, firewall.liveObjects()) << "a COM reference was not released";
        }
    }
    int add(const char* params) { return library.params("AddProgramFirewallException")(params); }
    int remove(const char* params) {
        return library.params("RemoveProgramFirewallException")(params);
    }
    int createP2P() { return library.get<int(__cdecl*)()>("CreateP2PExceptions")(); }

    FirewallDouble firewall;
    LoadedLibrary library;
};

}  // namespace kmxtest

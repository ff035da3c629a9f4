// Where the library looks for its client library: by full path beside itself, then in the system
// folder, and nowhere else. A planted stand-in (tests/doubles/planted, which records every load
// of it) lies where a search by bare name would find it: the program's folder, the current
// directory, a folder on PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/unique.h"
#include "support/child_process.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/simulator.h"
#include "support/system_folder.h"

using kmxtest::LoadedLibrary;
using kmxtest::ScopedCopy;
using kmxtest::SimulatedDevices;

namespace {

const char kScenario[] = R"({"devices": [
    {"kind": "printer", "port": "P1", "friendlyName": "One", "ina": {"supported": true},
     "wireless": {"mode": 1}},
    {"kind": "scanner", "port": "P1", "unicode": "41 00"}]})";
const char kPort[] = "<PORTNAME>P1</PORTNAME>";

std::string simulatorPath(const char* variant = nullptr) {
    return kmxtest::binDir() +
           (variant ? std::string("kmxsim-") + variant + ".dll" : kmxtest::clientLibraryName());
}

// A folder of its own below %TEMP%, removed afterwards (the copies in it are gone by then).
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(kmxtest::tempPath(name + "-" + std::to_string(::GetCurrentProcessId()) + "\\")) {
        ::CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { ::RemoveDirectoryA(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The planted stand-in's journal: one line, the path loaded, per load in this process.
class PlantedLoads {
public:
    PlantedLoads()
        : file_(kmxtest::tempPath("kmx-planted-" + std::to_string(::GetCurrentProcessId()) +
                                  ".txt")) {
        ::DeleteFileA(file_.c_str());
        ::SetEnvironmentVariableA("KMX_PLANTED_JOURNAL", file_.c_str());
    }
    ~PlantedLoads() {
        ::SetEnvironmentVariableA("KMX_PLANTED_JOURNAL", nullptr);
        ::DeleteFileA(file_.c_str());
    }
    std::vector<std::string> take() const {
        std::vector<std::string> lines;
        {
            std::ifstream in(file_);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
        ::DeleteFileA(file_.c_str());
        return lines;
    }

private:
    std::string file_;
};

// One place a bare name is searched, made to hold the planted copy for a scope: the current
// directory or PATH pointed at a folder of the test's, or the program's own folder.
enum class Place { ProgramFolder, CurrentDirectory, PathFolder };

class Planted {
public:
    Planted(Place place, const std::string& fileName) : place_(place), folder_("kmx-planted") {
        const std::string where = place == Place::ProgramFolder ? kmxtest::binDir() : folder_.path();
        copy_.reset(new ScopedCopy(kmxtest::binDir() + "kmxplanted.dll", where + fileName));
        char buffer[32767] = {};
        ::GetEnvironmentVariableA("PATH", buffer, sizeof buffer);
        path_ = buffer;
        if (place == Place::CurrentDirectory) ::SetCurrentDirectoryA(folder_.path().c_str());
        if (place == Place::PathFolder)
            ::SetEnvironmentVariableA("PATH", (folder_.path() + ";" + path_).c_str());
    }
    ~Planted() {
        ::SetCurrentDirectoryA(kmxtest::binDir().c_str());
        ::SetEnvironmentVariableA("PATH", path_.c_str());
        copy_.reset();
    }
    const std::string& path() const { return copy_->path(); }

private:
    Place place_;
    ScratchFolder folder_;
    std::unique_ptr<ScopedCopy> copy_;
    std::string path_;
};

const struct {
    Place place;
    const char* name;
} kPlaces[] = {
    {Place::ProgramFolder, "the program's folder"},
    {Place::CurrentDirectory, "the current directory"},
    {Place::PathFolder, "a folder on PATH"},
};

// The product's setup: the library (as "nvp1inst.dll") in a folder of its own, as an installer
// extracts it; its client library is "nvp1dvcm.dll".
class ClientLibrarySearchTest : public ::testing::Test {
protected:
    ClientLibrarySearchTest()
        : setup_("kmx-setup"), library_(kmxtest::libraryPath(), setup_.path() + "nvp1inst.dll") {}
    static constexpr const char* kClient = "nvp1dvcm.dll";
    int verifyConnected() {
        LoadedLibrary loaded(library_.path());
        return loaded.params("VerifyPrinterConnectedKmx")(kPort);
    }
    const std::string& setupFolder() const { return setup_.path(); }

    SimulatedDevices devices_{kScenario};
    PlantedLoads planted_;

private:
    ScratchFolder setup_;
    ScopedCopy library_;
};

TEST_F(ClientLibrarySearchTest, APlantedCopyIsNeverLoadedWhereverABareNameWouldFindIt) {
    for (const auto& place : kPlaces) {
        SCOPED_TRACE(place.name);
        Planted plant(place.place, kClient);
        {
            // The classic search by bare name finds the planted copy there.
            kmx::UniqueModule classic(::LoadLibraryA(kClient));
            ASSERT_TRUE(classic) << ::GetLastError();
            ASSERT_EQ(std::vector<std::string>{plant.path()}, planted_.take());
        }
        // The real one beside the library: that one answers.
        {
            ScopedCopy beside(simulatorPath(), setupFolder() + kClient);
            devices_.clearJournal();
            EXPECT_EQ(0, verifyConnected());
            EXPECT_LT(0, devices_.count("load"));
        }
        // None beside it (and none in the system folder): 126, and still not the planted one.
        devices_.clearJournal();
        EXPECT_EQ(126, verifyConnected());
        EXPECT_EQ(0, devices_.count("load"));
        EXPECT_EQ(std::vector<std::string>{}, planted_.take());
    }
}

// The system folder is the one other place a product may install the client library: used when
// none lies beside the library, and only then.
TEST_F(ClientLibrarySearchTest, TheSystemFoldersCopyServesWhenNoneIsBesideTheLibrary) {
    // One lacking the printer enumeration in the system folder: 127 tells it was used.
    kmxtest::SystemFolderFile system(simulatorPath("without-enum-printer"), kClient);
    Planted plant(Place::ProgramFolder, kClient);
    devices_.clearJournal();
    EXPECT_EQ(127, verifyConnected());
    EXPECT_LT(0, devices_.count("load"));
    {
        ScopedCopy beside(simulatorPath(), setupFolder() + kClient);
        EXPECT_EQ(0, verifyConnected());
    }
    {
        // A file beside the library that is no library: that failure is the answer (126), and
        // the system folder's copy is not asked.
        ScopedCopy beside(kmxtest::binDir() + "kmxplanted.dll", setupFolder() + kClient);
        {
            std::ofstream garbage(beside.path(), std::ios::binary | std::ios::trunc);
            garbage << "not a library";
        }
        devices_.clearJournal();
        EXPECT_EQ(126, verifyConnected());
        EXPECT_EQ(0, devices_.count("load"));
    }
    EXPECT_EQ(std::vector<std::string>{}, planted_.take());
}

TEST_F(ClientLibrarySearchTest, UnderARestrictedSearchItIsStillFoundBesideTheLibrary) {
    kmxtest::expectChildPassed(kmxtest::runTestsInChild("ClientLibrarySearchChild.*"));
}

TEST(ClientLibrarySearchChild, FindsItBesideTheLibraryNeverInTheCurrentDirectory) {
    KMX_CHILD_ONLY();
    // What hardened installers do at start: no program folder, no current directory.
    ASSERT_TRUE(::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                           LOAD_LIBRARY_SEARCH_USER_DIRS));
    SimulatedDevices devices(kScenario);
    ScratchFolder setup("kmx-setup"), current("kmx-current");
    ScopedCopy library(kmxtest::libraryPath(), setup.path() + "nvq1inst.dll");
    {
        // Only in the current directory: not loaded from there.
        ScopedCopy planted(simulatorPath(), current.path() + "nvq1dvcm.dll");
        ASSERT_TRUE(::SetCurrentDirectoryA(current.path().c_str()));
        LoadedLibrary loaded(library.path());
        EXPECT_EQ(126, loaded.params("VerifyPrinterConnectedKmx")(kPort));
        EXPECT_EQ(0, devices.count("load"));
        ::SetCurrentDirectoryA(kmxtest::binDir().c_str());
    }
    ScopedCopy beside(simulatorPath(), setup.path() + "nvq1dvcm.dll");
    LoadedLibrary loaded(library.path());
    EXPECT_EQ(0, loaded.params("VerifyPrinterConnectedKmx")(kPort));
    std::vector<char> buffer(64);
    std::uint32_t length = 0;
    for (const char* name : {"GetINAInfoKmx", "GetDeviceFriendlyNameKmx", "GetSupportedUnicodeKmx"})
        EXPECT_EQ(0, loaded.paramsOut(name)(kPort, buffer.data(), 64, &length)) << name;
    EXPECT_LT(0, devices.count("load"));
}

}  // namespace

// The call driver as its users run it, and its agreement with the built library (what the
// documents say is held by the documentation check, tests/docs/). That each export's row has the
// shape the library declares is checked where the driver is compiled (tools/kmxcall/signatures.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "api/export_table.h"
#include "contract/return_codes.h"
#include "foundation/unique.h"
#include "support/child_process.h"
#include "support/export_directory.h"
#include "support/paths.h"

namespace {

kmxtest::ChildResult kmxcall(const std::string& arguments) {
    return kmxtest::runProcess("\"" + kmxtest::binDir() + "kmxcall.exe\" " + arguments);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(KmxcallTest, WithoutAnExportRunsInitializeAndUninitialize) {
    auto r = kmxcall("");
    EXPECT_EQ(0u, r.exitCode) << r.output;
    EXPECT_TRUE(contains(r.output, "Initialize -> 0 ERROR_SUCCESS: the operation succeeded\n"))
        << r.output;
    EXPECT_TRUE(contains(r.output, "Uninitialize -> 0 ERROR_SUCCESS")) << r.output;
}

TEST(KmxcallTest, BadCommandLinesGetUsageAndExitCodeTwo) {
    for (const char* args :
         {"NoSuchExport", "--size", "--size -1", "--size 12x", "--bogus", "Initialize a b"}) {
        auto r = kmxcall(args);
        EXPECT_EQ(2u, r.exitCode) << args << "\n" << r.output;
        EXPECT_TRUE(contains(r.output, "kmxcall")) << args << "\n" << r.output;
    }
}

TEST(KmxcallTest, MissingLibraryIsReportedNotCrashed) {
    auto r = kmxcall("--dll Z:\\no\\such\\library.dll");
    EXPECT_EQ(3u, r.exitCode);
    EXPECT_TRUE(contains(r.output, "cannot load")) << r.output;
}

// --dll takes a path, never a bare name (which Windows would search for, the program's own folder
// first); a relative path is taken from the current directory.
TEST(KmxcallTest, TheLibraryIsLoadedByItsPathOnly) {
    const std::string library = kmxtest::libraryPath();
    const std::string name = library.substr(library.rfind('\\') + 1);
    const std::string bin = kmxtest::binDir();
    const std::string parent = bin.substr(0, bin.rfind('\\', bin.size() - 2) + 1);
    const std::string binFolder = bin.substr(parent.size(), bin.size() - parent.size() - 1);
    const struct {
        std::string cwd, dll;
        unsigned exitCode;
        const char* says;
    } cases[] = {
        {bin, name, 2, "is a bare name"},
        {bin, ".\\" + name, 0, "Initialize -> 0"},
        {parent, binFolder + "\\" + name, 0, "Initialize -> 0"},
        {parent, binFolder + "/" + name, 0, "Initialize -> 0"},
        {parent, ".\\" + name, 3, "cannot load"},  // not in the current directory
    };
    char before[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryA(MAX_PATH, before);
    for (const auto& c : cases) {
        ASSERT_TRUE(::SetCurrentDirectoryA(c.cwd.c_str())) << c.cwd;
        auto r = kmxcall("--dll \"" + c.dll + "\"");
        EXPECT_EQ(c.exitCode, r.exitCode) << c.cwd << " " << c.dll << "\n" << r.output;
        EXPECT_TRUE(contains(r.output, c.says)) << c.cwd << " " << c.dll << "\n" << r.output;
    }
    ::SetCurrentDirectoryA(before);
}

// The rows of `kmxcall --list`: "  11  Initialize", by name, each with the ordinals it is listed at.
std::map<std::string, std::vector<unsigned>> listedExports(const std::string& output) {
    static const std::regex row(R"(^\s*(\d+)\s+(\w+)\r?$)");
    std::map<std::string, std::vector<unsigned>> listed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            listed[m[2]].push_back(static_cast<unsigned>(std::stoul(m[1])));
    }
    return listed;
}

// The driver knows every export the built library has, at its ordinal, and nothing else: read
// against the library's own export directory, which the .def made it.
TEST(KmxcallTest, ListNamesExactlyTheLibrarysExportsAtTheirOrdinals) {
    const auto run = kmxcall("--list");
    ASSERT_EQ(0u, run.exitCode) << run.output;
    auto listed = listedExports(run.output);

    kmx::UniqueModule library(::LoadLibraryA(kmxtest::libraryPath().c_str()));
    ASSERT_TRUE(library) << kmxtest::libraryPath() << ": " << ::GetLastError();
    const auto directory = kmxtest::namedExports(library.get());
    ASSERT_FALSE(directory.empty());
    for (const kmxtest::DirectoryExport& entry : directory) {
        EXPECT_EQ(std::vector<unsigned>{entry.ordinal}, listed[entry.name])
            << entry.name << "\n" << run.output;
        listed.erase(entry.name);
    }
    for (const auto& stray : listed)
        ADD_FAILURE() << "\"" << stray.first << "\" is listed but the library does not export it";
}

// An export without parameters (the None shape) is called with none and has no output.
TEST(KmxcallTest, CallsAnExportWithoutParameters) {
    auto r = kmxcall("CreateP2PExceptions");
    EXPECT_EQ(0u, r.exitCode) << r.output;
    EXPECT_TRUE(contains(r.output, "CreateP2PExceptions -> 0 ERROR_SUCCESS")) << r.output;
    EXPECT_FALSE(contains(r.output, "length:")) << r.output;
}

// --- the table of codes, as the driver prints it --------------------------------------------

// "<export> -> <code> <NAME>: <meaning>", from the table of codes.
std::string resultLine(const std::string& exportName, int code) {
    const kmx::ReturnCodeInfo* info = kmx::describeReturnCode(code);
    if (!info) return "no row for " + std::to_string(code);
    return exportName + " -> " + std::to_string(code) + " " + info->name + ": " + info->meaning +
           "\n";
}

// The driver names every answer from the table, whichever export gives it: 50 reads the same
// from a firewall, a printing or a port export.
TEST(KmxcallTest, NamesEveryAnswerFromTheTableOfCodes) {
    struct Case {
        const char* version;  // "" for the prefix's own
        const char* arguments;
        const char* exportName;
        int code;
    };
    const Case cases[] = {
        {"", "", "Initialize", 0},
        {"", "--no-init VerifyPrinterConnectedKmx \"<PORTNAME>USB001</PORTNAME>\"",
         "VerifyPrinterConnectedKmx", 1359},
        {"", "GetINAInfoKmx \"\"", "GetINAInfoKmx", 87},
        {"win98", "CreateP2PPort \"<SYSTEMNAME>pc1</SYSTEMNAME><SHARENAME>Laser</SHARENAME>\"",
         "CreateP2PPort", 50},
        {"win2k", "CreateP2PExceptions", "CreateP2PExceptions", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto r = *c.version ? kmxtest::runAsWindowsVersion(kmxtest::binDir() + "kmxcall.exe",
                                                                 c.version, c.arguments)
                                  : kmxcall(c.arguments);
        EXPECT_TRUE(contains(r.output, resultLine(c.exportName, c.code))) << r.output;
    }
}

// `kmxcall --codes` prints the table whole, in its order: who answers, both names, the meaning.
TEST(KmxcallTest, CodesListsTheTableOfCodes) {
    const auto run = kmxcall("--codes");
    ASSERT_EQ(0u, run.exitCode) << run.output;
    static const std::regex row(R"(^ *(-?\d+)  +(\w+)  +(\w+)  +(\w+)  +(.+)$)");
    std::vector<std::string> printed, table;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            printed.push_back(m[1].str() + "|" + m[2].str() + "|" + m[3].str() + "|" + m[4].str() +
                              "|" + m[5].str());
    }
    static const char* const kWho[] = {"export", "kit", "bridge"};
    for (const kmx::ReturnCodeInfo& info : kmx::allReturnCodes())
        table.push_back(std::to_string(info.code) + "|" + kWho[static_cast<int>(info.source)] +
                        "|" + info.name + "|" + info.kitName + "|" + info.meaning);
    EXPECT_EQ(table, printed) << run.output;
}

}  // namespace

// The call driver as its users run it, and its agreement with the built library and the export
// reference. That each export's row has the shape the library declares is checked where the
// driver's signatures are compiled (tools/kmxcall/signatures.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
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

// Every code a section of the reference says an export answers ("| Code | Meaning |" tables) is
// an export's row of the table of codes.
TEST(CodeAgreementTest, EveryCodeTheReferenceListsHasARow) {
    std::ifstream reference(KMX_EXPORTS_DOC_PATH);
    ASSERT_TRUE(reference) << KMX_EXPORTS_DOC_PATH;
    static const std::regex numbered(R"(^\| (-?\d+) \|.*)");
    std::string section;
    bool inCodeTable = false;
    int documented = 0;
    for (std::string line; std::getline(reference, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("## ", 0) == 0) section = line;
        if (line.rfind("| Code | Meaning |", 0) == 0) inCodeTable = true;
        if (line.empty() || line[0] != '|') inCodeTable = false;
        std::smatch m;
        if (!inCodeTable || !std::regex_match(line, m, numbered)) continue;
        ++documented;
        const kmx::ReturnCodeInfo* info = kmx::describeReturnCode(std::stoi(m[1]));
        EXPECT_TRUE(info && info->source == kmx::CodeSource::Export) << section << ": " << line;
    }
    EXPECT_GT(documented, 20);
}

std::string withoutBackquotes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
    return text;
}

// The kit readme's table of codes is the table's rows the NSIS kit answers, each with its kit
// name, number and meaning, and no other.
TEST(CodeAgreementTest, TheKitReadmeListsTheKitsCodesWithTheirMeanings) {
    std::ifstream readme(KMX_KIT_README_PATH);
    ASSERT_TRUE(readme) << KMX_KIT_README_PATH;
    static const std::regex codeRow(R"(^\| `(KMX_\w+)` \| (-?\d+) \| (.+) \|$)");
    std::map<std::string, std::string> listed;
    for (std::string line; std::getline(readme, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (std::regex_match(line, m, codeRow))
            listed[m[1]] = m[2].str() + " " + withoutBackquotes(m[3]);
    }
    for (const kmx::ReturnCodeInfo& info : kmx::allReturnCodes()) {
        if (info.source == kmx::CodeSource::Bridge) continue;
        EXPECT_EQ(std::to_string(info.code) + " " + info.meaning, listed[info.kitName])
            << info.kitName;
        listed.erase(info.kitName);
    }
    for (const auto& stray : listed)
        ADD_FAILURE() << stray.first << " is in the kit readme but not in the table of codes";
}

// --- the export table and the reference that states it ----------------------------------------

struct TableRow {
    int ordinal;
    const char* name;
    const char* shape;
};
#define KMX_TEST_TABLE_ROW(ordinal, name, shape) {ordinal, #name, #shape},
const TableRow kExportTable[] = {KMX_EXPORT_TABLE(KMX_TEST_TABLE_ROW)};
#undef KMX_TEST_TABLE_ROW

// The C declaration the reference gives for an export of `shape`.
std::string declarationOf(const std::string& name, const std::string& shape) {
    static const std::map<std::string, std::string> parameters = {
        {"None", "void"},
        {"Params", "const char* params"},
        {"ParamsText", "const char* params, char* buffer, uint32_t size, uint32_t* length"},
        {"ParamsBytes", "const char* params, void* buffer, uint32_t size, uint32_t* length"},
        {"Text", "char* buffer, uint32_t size, uint32_t* length"},
    };
    const auto found = parameters.find(shape);
    return found == parameters.end() ? "unknown shape " + shape
                                     : "int __cdecl " + name + "(" + found->second + ");";
}

struct DocumentedExport {
    int sections = 0;
    std::vector<std::string> ordinalLines;  // "Ordinal 7, shape `ParamsText`:" lines
    std::vector<std::string> declarations;  // "int __cdecl ..." lines
    int indexRows = 0;
    std::string indexOrdinal, indexShape, indexAnchor;
};

// Every "## " heading of the reference, with what its section states; "" gathers the lines
// before the first heading (the index).
std::map<std::string, DocumentedExport> documentedExports(std::istream& reference) {
    static const std::regex heading(R"(^## (.*)$)");
    static const std::regex ordinal(R"(^Ordinal \d+, shape `\w+`:$)");
    static const std::regex indexRow(
        R"(^\| (\d+) \| \[`(\w+)`\]\(#([\w-]+)\) \| `(\w+)` \| .+ \|$)");
    std::map<std::string, DocumentedExport> documented;
    std::string section;
    for (std::string line; std::getline(reference, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (std::regex_match(line, m, heading)) {
            section = m[1];
            ++documented[section].sections;
        } else if (std::regex_match(line, ordinal)) {
            documented[section].ordinalLines.push_back(line);
        } else if (line.rfind("int __cdecl ", 0) == 0) {
            documented[section].declarations.push_back(line);
        } else if (section.empty() && std::regex_match(line, m, indexRow)) {
            DocumentedExport& entry = documented[m[2]];
            ++entry.indexRows;
            entry.indexOrdinal = m[1];
            entry.indexAnchor = m[3];
            entry.indexShape = m[4];
        }
    }
    return documented;
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The reference for installer authors has one section per export, headed by its name, stating
// its ordinal, its shape and the C declaration of that shape, and an index row pointing to it;
// no section and no index row names anything that is not an export.
TEST(ExportAgreementTest, TheReferenceHasOneSectionPerExportInItsShape) {
    std::ifstream reference(KMX_EXPORTS_DOC_PATH);
    ASSERT_TRUE(reference) << KMX_EXPORTS_DOC_PATH;
    auto documented = documentedExports(reference);
    for (const TableRow& row : kExportTable) {
        SCOPED_TRACE(row.name);
        const DocumentedExport entry = documented[row.name];
        documented.erase(row.name);
        EXPECT_EQ(1, entry.sections);
        const std::string ordinalLine =
            "Ordinal " + std::to_string(row.ordinal) + ", shape `" + row.shape + "`:";
        EXPECT_EQ(std::vector<std::string>{ordinalLine}, entry.ordinalLines);
        EXPECT_EQ(std::vector<std::string>{declarationOf(row.name, row.shape)}, entry.declarations);
        EXPECT_EQ(1, entry.indexRows);
        EXPECT_EQ(std::to_string(row.ordinal), entry.indexOrdinal);
        EXPECT_EQ(row.shape, entry.indexShape);
        EXPECT_EQ(lowerCase(row.name), entry.indexAnchor);
    }
    documented.erase("");  // the lines before the first section
    for (const auto& stray : documented)
        ADD_FAILURE() << "\"" << stray.first << "\" is documented but is not an export";
}

}  // namespace

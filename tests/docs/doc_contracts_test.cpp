// The documentation check: each row is one document's contract, what it must state and the
// source of truth it is held to. Documents are written for people; every fact they list that the
// code also states is read back here, so a document cannot drift from the code unnoticed.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/export_table.h"
#include "contract/return_codes.h"

namespace {

// --- reading the repository's files ------------------------------------------------------------

// A tree of files by its root, "Z:/path/" as Wine sees it: the repository, or a packaged kit.
std::string repositoryRoot() { return KMX_SOURCE_ROOT; }

std::vector<std::string> linesIn(const std::string& root, const std::string& relative) {
    std::ifstream file(root + relative, std::ios::binary);
    EXPECT_TRUE(file) << root << relative;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> linesOf(const std::string& relative) {
    return linesIn(repositoryRoot(), relative);
}

std::string textIn(const std::string& root, const std::string& relative) {
    std::string text;
    for (const std::string& line : linesIn(root, relative)) text += line + "\n";
    return text;
}

std::string textOf(const std::string& relative) { return textIn(repositoryRoot(), relative); }

bool existsIn(const std::string& root, const std::string& relative) {
    return ::GetFileAttributesA((root + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool exists(const std::string& relative) { return existsIn(repositoryRoot(), relative); }

// Every Markdown file below `folder` of the tree at `root`, as paths relative to the root.
void markdownFilesIn(const std::string& root, const std::string& folder,
                     std::vector<std::string>& found) {
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA((root + folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            markdownFilesIn(root, folder + name + "/", found);
        else if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0)
            found.push_back(folder + name);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string withoutBackquotes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
    return text;
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The cells of a Markdown table row "| a | b |", trimmed; the first and last (empty) dropped.
std::vector<std::string> cellsOf(const std::string& row) {
    std::vector<std::string> cells;
    std::istringstream parts(row);
    for (std::string cell; std::getline(parts, cell, '|');) cells.push_back(trimmed(cell));
    if (!cells.empty()) cells.erase(cells.begin());
    return cells;
}

// --- the sources of truth ----------------------------------------------------------------------

struct TableRow {
    int ordinal;
    const char* name;
    const char* shape;
};
// Each row's ordinal, name and shape as text (the table's further columns are not documented).
#define KMX_DOC_TABLE_ROW(ordinal, name, shape, ...) {ordinal, #name, #shape},
const TableRow kExportTable[] = {KMX_EXPORT_TABLE(KMX_DOC_TABLE_ROW)};
#undef KMX_DOC_TABLE_ROW

// The layers as the build states them: the folders of `set(KMX_LAYERS ...)` in src/CMakeLists.txt.
std::set<std::string> buildLayers() {
    static const std::regex statement(R"(set\(KMX_LAYERS([^)]*)\))");
    const std::string cmake = textOf("src/CMakeLists.txt");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(cmake, m, statement)) << "src/CMakeLists.txt sets no KMX_LAYERS";
    std::set<std::string> layers;
    std::istringstream words(m[1].str());
    for (std::string word; words >> word;) layers.insert(word);
    return layers;
}

// --- the contracts -----------------------------------------------------------------------------

// README.md's map names every layer of the build as `src/<layer>/` in a table row, and no folder
// of src/ that is not one. The order and each layer's neighbours are stated in src/CMakeLists.txt
// alone, so the map states neither.
void readmeMapsTheLayers() {
    static const std::regex row(R"(^\| `src/([a-z]+)/` \|.*)");
    std::set<std::string> mapped;
    for (const std::string& line : linesOf("README.md")) {
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            EXPECT_TRUE(mapped.insert(m[1]).second) << m[1];
        }
    }
    EXPECT_EQ(buildLayers(), mapped);
}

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
std::map<std::string, DocumentedExport> documentedExports() {
    static const std::regex heading(R"(^## (.*)$)");
    static const std::regex ordinal(R"(^Ordinal \d+, shape `\w+`:$)");
    static const std::regex indexRow(
        R"(^\| (\d+) \| \[`(\w+)`\]\(#([\w-]+)\) \| `(\w+)` \| .+ \|$)");
    std::map<std::string, DocumentedExport> documented;
    std::string section;
    for (const std::string& line : linesOf("docs/exports.md")) {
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

// docs/exports.md has one section per export, headed by its name, stating its ordinal, its shape
// and the C declaration of that shape, and an index row at that ordinal pointing to it; no
// section and no index row names anything that is not an export.
void referenceHasASectionPerExport() {
    auto documented = documentedExports();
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

// Every code a section of docs/exports.md says an export answers ("| Code | Meaning |" tables) is
// an export's row of the table of codes.
void referenceCodesAreExportCodes() {
    static const std::regex numbered(R"(^\| (-?\d+) \|.*)");
    std::string section;
    bool inCodeTable = false;
    int documented = 0;
    for (const std::string& line : linesOf("docs/exports.md")) {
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

// nsis/kit/README.md's table of codes is the rows of the table of codes the NSIS kit answers,
// each with its kit name, number and meaning, and no other.
void kitReadmeListsTheKitsCodes() {
    static const std::regex codeRow(R"(^\| `(KMX_\w+)` \| (-?\d+) \| (.+) \|$)");
    std::map<std::string, std::string> listed;
    for (const std::string& line : linesOf("nsis/kit/README.md")) {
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

// What ships in the NSIS kit for authors (its readme, the reference, the support matrix, the
// include and the example) speaks of the kit alone: it names no tool or source of the repository.
void kitDocumentsNameNoRepositoryFile() {
    static const std::regex repository(R"(kmxcall|scripts/|src/|tests/)");
    for (const char* document : {"nsis/kit/README.md", "nsis/kit/Reference.md",
                                 "nsis/kit/Simulator.md", "docs/support-matrix.md",
                                 "nsis/Kmx.nsh", "nsis/KmxCodes.nsh.in", "nsis/example.nsi"}) {
        const std::vector<std::string> lines = linesOf(document);
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_FALSE(std::regex_search(lines[i], repository))
                << document << ":" << i + 1 << ": " << lines[i];
    }
}

// The simulator's readme in the kit says it is for trying the kit only.
void simulatorReadmeWarns() {
    const std::string text = lowerCase(textOf("nsis/kit/Simulator.md"));
    EXPECT_NE(std::string::npos, text.find("never for shipping"));
}

// GitHub's anchor of a heading: lower case, punctuation dropped, spaces as hyphens.
std::string anchorOf(const std::string& heading) {
    std::string anchor;
    for (char c : lowerCase(heading)) {
        if (c == ' ') anchor += '-';
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            anchor += c;
    }
    return anchor;
}

std::set<std::string> anchorsIn(const std::string& root, const std::string& relative) {
    static const std::regex heading(R"(^#{1,6} +(.*)$)");
    std::set<std::string> anchors;
    bool inCode = false;
    for (const std::string& line : linesIn(root, relative)) {
        if (line.rfind("```", 0) == 0) inCode = !inCode;
        std::smatch m;
        if (!inCode && std::regex_match(line, m, heading)) anchors.insert(anchorOf(m[1]));
    }
    return anchors;
}

// `link` of the document `from`, as a path relative to the tree's root; "" when it leaves the tree.
std::string resolved(const std::string& from, const std::string& link) {
    std::vector<std::string> parts;
    std::istringstream folders(from.substr(0, from.rfind('/') + 1) + link);
    for (std::string part; std::getline(folders, part, '/');) {
        if (part == "..") {
            if (parts.empty()) return "";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
    return path;
}

// The documents of the tree at `root` link only to files inside it that exist, and to headings
// those files have (web addresses are not followed).
void linksResolveIn(const std::string& root, const std::vector<std::string>& documents) {
    static const std::regex link(R"(\]\(([^)\s]+)\))");
    for (const std::string& document : documents) {
        const std::string text = textIn(root, document);
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const std::string target = (*it)[1];
            if (target.rfind("http", 0) == 0 || target.rfind("mailto:", 0) == 0) continue;
            const auto hash = target.find('#');
            const std::string file = target.substr(0, hash);
            const std::string linked = file.empty() ? document : resolved(document, file);
            if (linked.empty() || !existsIn(root, linked)) {
                ADD_FAILURE() << document << ": " << target << ": no such file in " << root;
                continue;
            }
            if (hash == std::string::npos) continue;
            EXPECT_EQ(1u, anchorsIn(root, linked).count(target.substr(hash + 1)))
                << document << ": " << target << ": no such heading";
        }
    }
}

void repositoryLinksResolve() {
    linksResolveIn(repositoryRoot(), {"README.md", "docs/building.md", "docs/testing.md",
                                      "docs/exports.md", "docs/reliability.md",
                                      "docs/support-matrix.md", "CHANGELOG.md"});
}

// The packaged NSIS kit (made by the kit test, which names its folder in KMX_KIT_ROOT): every
// link of every Markdown file in it resolves inside the kit, as its documents are laid out there.
void kitLinksResolve() {
    const char* kit = std::getenv("KMX_KIT_ROOT");
    if (!kit) GTEST_SKIP() << "held by nsis_kit_tests, which packages the kit";
    std::string root = kit;
    std::replace(root.begin(), root.end(), '\\', '/');
    if (root.back() != '/') root += '/';
    std::vector<std::string> documents;
    markdownFilesIn(root, "", documents);
    EXPECT_FALSE(documents.empty()) << root;
    linksResolveIn(root, documents);
}

// The paths the guides for people working on the library name (`src/api/export_table.h`) exist.
void guidesNameFilesThatExist() {
    static const std::regex path(
        R"(`((?:src|tests|scripts|sim|tools|nsis|msi|bench|fuzz|cmake|docs)/[A-Za-z0-9_./-]*)`)");
    for (const char* document : {"README.md", "docs/building.md", "docs/testing.md"}) {
        const std::string text = textOf(document);
        for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it)
            EXPECT_TRUE(exists((*it)[1])) << document << " names " << (*it)[1];
    }
}

// The runs of every export as each Windows generation, made by the kit test in its prefix
// (tests/installer/support_matrix.sh): lines "column|generation|export|code".
struct MatrixRun {
    std::string column, generation, exportName, code;
};

std::vector<MatrixRun> matrixRuns(const char* path) {
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    std::vector<MatrixRun> runs;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream parts(line);
        MatrixRun run;
        if (std::getline(parts, run.column, '|') && std::getline(parts, run.generation, '|') &&
            std::getline(parts, run.exportName, '|') && std::getline(parts, run.code))
            runs.push_back(run);
    }
    return runs;
}

// docs/support-matrix.md has a row per export and, for every generation run, a cell saying what
// the export answered there: "works" for the answer it gives as Windows 7, or the code it answers
// (with any words after it).
void supportMatrixAgreesWithTheRuns() {
    const char* answers = std::getenv("KMX_MATRIX_ANSWERS");
    if (!answers) GTEST_SKIP() << "held by nsis_kit_tests, which runs every export as each generation";
    const std::vector<std::string> lines = linesOf("docs/support-matrix.md");
    std::vector<std::string> titles;
    std::map<std::string, std::vector<std::string>> rows;
    for (const std::string& line : lines) {
        if (titles.empty() && line.rfind("| Export |", 0) == 0) titles = cellsOf(line);
        if (line.rfind("| `", 0) == 0) {
            const std::vector<std::string> cells = cellsOf(line);
            EXPECT_TRUE(rows.emplace(withoutBackquotes(cells[0]), cells).second) << line;
        }
    }
    std::set<std::string> exports;
    for (const TableRow& row : kExportTable) exports.insert(row.name);
    for (const auto& row : rows) EXPECT_EQ(1u, exports.count(row.first)) << "not an export: " << row.first;
    for (const std::string& name : exports) EXPECT_EQ(1u, rows.count(name)) << "no row: " << name;

    const std::vector<MatrixRun> runs = matrixRuns(answers);
    std::map<std::string, std::string> asWindows7;
    for (const MatrixRun& run : runs)
        if (run.generation == "win7") asWindows7[run.exportName] = run.code;
    for (const std::string& name : exports) EXPECT_EQ(1u, asWindows7.count(name)) << "not run: " << name;
    for (const MatrixRun& run : runs) {
        const auto column = std::find(titles.begin(), titles.end(), run.column);
        const auto row = rows.find(run.exportName);
        if (column == titles.end() || row == rows.end()) {
            ADD_FAILURE() << "the table has no cell for " << run.exportName << " in " << run.column;
            continue;
        }
        const auto index = static_cast<size_t>(column - titles.begin());
        const std::string cell = index < row->second.size() ? row->second[index] : "";
        std::string want;
        if (cell == "works") want = asWindows7[run.exportName];
        else if (!cell.empty() && cell[0] >= '0' && cell[0] <= '9') want = cell.substr(0, cell.find(' '));
        else {
            ADD_FAILURE() << run.exportName << ", " << run.column << ": '" << cell
                          << "' (works or a code)";
            continue;
        }
        EXPECT_EQ(want, run.code) << run.exportName << " as " << run.generation << " (" << run.column
                                  << "): the table says " << cell;
    }
}

// --- the rows ----------------------------------------------------------------------------------

struct Contract {
    const char* name;  // the row's name in the test's output
    const char* document;
    const char* heldTo;
    void (*check)();
};

const Contract kContracts[] = {
    {"readme_layers", "README.md", "KMX_LAYERS in src/CMakeLists.txt", readmeMapsTheLayers},
    {"readme_paths", "README.md, docs/building.md, docs/testing.md", "the repository's files",
     guidesNameFilesThatExist},
    {"repository_links", "README.md and docs/*.md", "the files and headings linked",
     repositoryLinksResolve},
    {"kit_links", "every Markdown file of the packaged NSIS kit",
     "the kit's files and headings", kitLinksResolve},
    {"reference_exports", "docs/exports.md", "the export table (src/api/export_table.h)",
     referenceHasASectionPerExport},
    {"reference_codes", "docs/exports.md", "the table of codes (src/contract/return_codes.inc)",
     referenceCodesAreExportCodes},
    {"kit_readme_codes", "nsis/kit/README.md", "the table of codes", kitReadmeListsTheKitsCodes},
    {"kit_documents_stand_alone", "the NSIS kit's documents, include and example",
     "the kit's own contents", kitDocumentsNameNoRepositoryFile},
    {"simulator_readme_warns", "nsis/kit/Simulator.md", "its purpose", simulatorReadmeWarns},
    {"support_matrix", "docs/support-matrix.md",
     "the export table and runs of every export as each generation", supportMatrixAgreesWithTheRuns},
};

void PrintTo(const Contract& contract, std::ostream* out) { *out << contract.name; }

class DocContract : public testing::TestWithParam<Contract> {};

TEST_P(DocContract, Holds) {
    const Contract& contract = GetParam();
    SCOPED_TRACE(std::string(contract.document) + " against " + contract.heldTo);
    contract.check();
}

INSTANTIATE_TEST_SUITE_P(Documents, DocContract, testing::ValuesIn(kContracts),
                         [](const testing::TestParamInfo<Contract>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

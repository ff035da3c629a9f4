// Hostile input for every export of the real library, as an installer loads it: broken, huge and
// strange tagged text for each tag an export reads, and for the exports with an output buffer,
// every way a caller can get size, buffer and length wrong. Each call must answer one of the
// export's own codes, write nothing outside the buffer, leave the stored records and the spooler
// as they were when it fails, and leave the library answering as before.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api/export_shapes.h"
#include "contract/tagged.h"
#include "foundation/ascii.h"
#include "hostile_input_fixture.h"

namespace kmxtest {

namespace {

::testing::Environment* const bed = ::testing::AddGlobalTestEnvironment(new HostileBed);

// One shared mebibyte, so that the huge cases cost one allocation.
const std::string& megabyte() {
    static const std::string value(1 << 20, 'M');
    return value;
}

std::string highBytes() {
    std::string value;
    for (int c = 0x80; c <= 0xFF; ++c) value += static_cast<char>(c);
    return value;
}

struct Tag {
    const char* key;
    std::string good;
    bool required;
    bool portOfMonitor;  // the stand-in monitor is asked to make it
    // Its value goes into a stored tagged record: an element the next reader of the record could
    // read otherwise (repeated, nested) is refused.
    bool storedInRecord = false;
};

// What the hostile calls of one export that takes parameters need; its shape is the table's.
struct ExportCases {
    const char* name;
    std::vector<Tag> tags;
    std::set<int> codes;  // what the export answers, beside 87 for null parameters
    bool searchMayGrow;   // stores a subnet before it looks at anything that may fail
    bool takesNoTags = false;  // empty text is a call of its own, not a refusal
};

const std::vector<ExportCases>& writtenCases() {
    const Tag port{"PORTNAME", kHostilePort, true, false};
    static const std::vector<ExportCases> rows = {
        {"AddPortKmx", {{"PORTNAME", kNewPort, false, true}},
         {ERROR_SUCCESS, ERROR_UNKNOWN_PORT}, false, true},
        {"AddProgramFirewallException",
         {{"PROGRAMPATH", "C:\\Program Files\\Kmx\\kmxscan.exe", true, false},
          {"DISPLAYNAME", "Kmx Scan", true, false}},
         {ERROR_SUCCESS, ERROR_GEN_FAILURE, ERROR_NOT_SUPPORTED}, false},
        {"CreateP2PPort",
         {{"SYSTEMNAME", "kmxhostile", true, false}, {"SHARENAME", "Laser", true, false}},
         {ERROR_SUCCESS, ERROR_FILENAME_EXCED_RANGE}, false},
        {"EnableFirewallExceptionsKmx",
         {{"KMXNETWORKEXCEPTION", "1", false, false}, {"KMXP2PEXCEPTION", "0", false, false}},
         {ERROR_SUCCESS}, false},
        {"GetDeviceFriendlyNameKmx", {port},
         {ERROR_SUCCESS, ERROR_UNKNOWN_PORT, ERROR_INVALID_DATA}, false},
        {"GetINAInfoKmx", {port},
         {ERROR_SUCCESS, ERROR_UNKNOWN_PORT, ERROR_INVALID_DATA}, false},
        {"GetSupportedUnicodeKmx", {port},
         {ERROR_SUCCESS, ERROR_UNKNOWN_PORT, ERROR_INVALID_DATA}, false},
        {"GetWirelessMedallionStateKmx", {port},
         {ERROR_SUCCESS, ERROR_UNKNOWN_PORT, ERROR_INVALID_DATA}, false},
        {"RegisterRemoteSubnetsKmx",
         {{"RemoteSubnets", "203.0.113.0;", true, false, true}}, {ERROR_SUCCESS}, false},
        {"RemoveProgramFirewallException",
         {{"PROGRAMPATH", "C:\\Program Files\\Kmx\\kmxscan.exe", true, false}},
         // 31: Wine's own rule-based firewall cannot list its rules.
         {ERROR_SUCCESS, ERROR_NOT_SUPPORTED, ERROR_OUTOFMEMORY, ERROR_GEN_FAILURE}, false},
        {"SetDeviceFriendlyNameKmx", {port, {"MDNSNAME", "Front desk", true, false}},
         {ERROR_SUCCESS, ERROR_UNKNOWN_PORT, ERROR_GEN_FAILURE}, false},
        {"SetScannerHostInfoKmx",
         {{"PcName", "4f666669636500", true, false, true},
          {"PinNumber", "1234", true, false, true},
          {"CodePage", "1252", true, false, true},
          {"PORTNAME", kHostilePort, false, false}},
         {ERROR_SUCCESS, ERROR_DUP_NAME, ERROR_GEN_FAILURE}, false},
        {"SharePrinter",
         {{"PRINTOBJECTNAME", kHostilePrinter, true, false}, {"SHARENAME", "Hostile", true, false}},
         {ERROR_SUCCESS, ERROR_INVALID_PRINTER_NAME}, false},
        {"SwitchAllPrintObjectPortsKmx",
         {{"OLDPORT", kIdlePort, true, false},
          {"NEWPORT", kNewPort, true, true},
          {"IPADDRESS", "192.0.2.0", false, false, true},
          {"NETMASK", "255.255.255.0", false, false, true}},
         {ERROR_SUCCESS, ERROR_UNKNOWN_PORT, ERROR_NOT_FOUND, ERROR_GEN_FAILURE}, true},
        {"VerifyPrinterConnectedKmx", {port},
         {ERROR_SUCCESS, ERROR_UNKNOWN_PORT, ERROR_DEVICE_NOT_CONNECTED}, false},
        {"VerifySharedPrinter",
         {{"SYSTEMNAME", "kmxhostile", true, false}, {"SHARENAME", "Laser", true, false}},
         {ERROR_SUCCESS, ERROR_BAD_DEV_TYPE, ERROR_MORE_DATA, ERROR_NO_NETWORK}, false},
    };
    return rows;
}

struct ExportRow : ExportCases {
    kmx::ExportShape shape;
    bool written;  // cases are written for it
};

// Every export of the library's table that takes parameters, with the cases written for it: an
// export added to the table without them is a row of its own, which fails by its name.
const std::vector<ExportRow>& exportRows() {
    static const std::vector<ExportRow> rows = [] {
        std::vector<ExportRow> built;
        for (const kmx::ExportRow& table : kmx::kExportRows) {
            if (table.kind == kmx::ExportKind::Session || !kmx::takesParams(table.shape)) continue;
            ExportRow row{{table.name, {}, {}, false}, table.shape, false};
            for (const ExportCases& cases : writtenCases()) {
                if (std::string(cases.name) != table.name) continue;
                static_cast<ExportCases&>(row) = cases;
                row.written = true;
            }
            built.push_back(row);
        }
        return built;
    }();
    return rows;
}

// The entry of an export in the loaded library.
FARPROC entryOf(const char* name) {
    return HostileBed::library().get<FARPROC>(name);
}

// What a hostile shape of a tag's element does to the call.
enum class Effect {
    TagLost,     // the export can no longer find the tag: 87 when it needs it
    FirstCounts, // the first element counts: the answer of the good text
    Nested,      // the element inside an element of its own key
    Strange,     // a value the export reads as it is
};

struct TagShape {
    const char* name;
    // The element that takes the place of <key>good</key>.
    std::string (*element)(const std::string& key, const std::string& good);
    Effect effect;
    bool huge;
};

const TagShape kTagShapes[] = {
    {"unterminated", [](const std::string& k, const std::string& g) { return "<" + k + ">" + g; },
     Effect::TagLost, false},
    {"open marker cut", [](const std::string& k, const std::string&) { return "<" + k; },
     Effect::TagLost, false},
    {"close marker alone", [](const std::string& k, const std::string&) { return "</" + k + ">"; },
     Effect::TagLost, false},
    {"lower-case key",
     [](const std::string& k, const std::string& g) { return kmx::makeTagged(kmx::asciiLower(k), g); },
     Effect::TagLost, false},
    {"nested",
     [](const std::string& k, const std::string& g) {
         return kmx::makeTagged(k, kmx::makeTagged(k, g));
     },
     Effect::Nested, false},
    {"repeated",
     [](const std::string& k, const std::string& g) {
         return kmx::makeTagged(k, g) + kmx::makeTagged(k, "second");
     },
     Effect::FirstCounts, false},
    // The good value last, so that a list (of subnets, say) still ends in a whole entry.
    {"1 MB value",
     [](const std::string& k, const std::string& g) { return kmx::makeTagged(k, megabyte() + g); },
     Effect::Strange, true},
    {"bytes 0x80-0xFF",
     [](const std::string& k, const std::string& g) { return kmx::makeTagged(k, highBytes() + g); },
     Effect::Strange, false},
    {"control characters",
     [](const std::string& k, const std::string& g) {
         return kmx::makeTagged(k, "\x01" + g + "\r\n\t\x1f\x7f" + g);
     },
     Effect::Strange, false},
};

const ExportRow& rowNamed(const std::string& name) {
    for (const ExportRow& row : exportRows())
        if (name == row.name) return row;
    throw std::invalid_argument(name);
}

std::string paramsWith(const ExportRow& row, std::size_t replaced, const std::string& element) {
    std::string params;
    for (std::size_t i = 0; i < row.tags.size(); ++i)
        params += i == replaced ? element : kmx::makeTagged(row.tags[i].key, row.tags[i].good);
    return params;
}

std::string goodParams(const ExportRow& row) {
    return paramsWith(row, row.tags.size(), "");
}

// An answer and, for the buffer exports, what came out.
struct Answer {
    int code;
    std::string output;
    bool operator==(const Answer& other) const {
        return code == other.code && output == other.output;
    }
};

constexpr std::uint32_t kRoomy = 4096;

// Calls the export as its shape says, with a roomy guarded buffer for the buffer exports.
Answer call(const ExportRow& row, const char* params) {
    if (!kmx::answersBuffer(row.shape))
        return {kmx::callInShape(entryOf(row.name), row.shape, params, nullptr, 0, nullptr), ""};
    GuardedBuffer buffer(kRoomy);
    std::uint32_t length = 0xDEADBEEF;
    const int code =
        kmx::callInShape(entryOf(row.name), row.shape, params, buffer.data(), kRoomy, &length);
    EXPECT_TRUE(buffer.guardsIntact()) << "written outside the buffer";
    if (code == ERROR_INSUFFICIENT_BUFFER) {
        EXPECT_GT(length, kRoomy) << "122 for a buffer that was large enough";
    }
    if (code != ERROR_SUCCESS) {
        EXPECT_TRUE(buffer.holdsNoOutput());
        return {code, ""};
    }
    EXPECT_LE(length, kRoomy);
    return {code, buffer.contents(length)};
}

// The port the stand-in monitor is to make for `params`: the one the export will wait for.
void prepareMonitor(const ExportRow& row, const std::string& params) {
    for (const Tag& tag : row.tags) {
        std::string port;
        if (tag.portOfMonitor && kmx::getTag(params, tag.key, port) && !port.empty())
            HostileBed::monitorMakes(port);
    }
}

std::string printable(std::string text) {
    if (text.size() > 80) text = text.substr(0, 60) + "... (" + std::to_string(text.size()) + " bytes)";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return text;
}

class HostileParamsTest : public ::testing::TestWithParam<ExportRow> {
protected:
    // One hostile call: a code of the export's own, and when it fails, nothing kept changed.
    int hostile(const char* params) {
        const ExportRow& row = GetParam();
        if (params) prepareMonitor(row, params);
        const Answer answer = call(row, params);
        const bool known = answer.code == ERROR_INVALID_PARAMETER || row.codes.count(answer.code);
        EXPECT_TRUE(known) << "answered " << answer.code;
        // What one call left is what the next one starts from: one reading per call.
        KeptState after = readKeptState();
        if (answer.code != ERROR_SUCCESS) {
            expectSameState(kept_, after, row.searchMayGrow);
        }
        kept_ = std::move(after);
        answered_.insert(answer.code);
        return answer.code;
    }
    void TearDown() override {
        HostileBed::forgetSearchSettings();
        std::string codes;
        for (int code : answered_) codes += " " + std::to_string(code);
        RecordProperty("answers", codes);
        std::printf("%s answered:%s\n", GetParam().name, codes.c_str());
    }
    std::set<int> answered_;
    KeptState kept_;
};

TEST_P(HostileParamsTest, AnswersItsOwnCodesAndKeepsItsRecordsWhole) {
    const ExportRow& row = GetParam();
    ASSERT_TRUE(row.written) << "no hostile cases are written for " << row.name
                             << ": its tags and codes belong in writtenCases()";
    const std::string good = goodParams(row);
    prepareMonitor(row, good);
    const Answer normal = call(row, good.c_str());
    kept_ = readKeptState();

    EXPECT_EQ(ERROR_INVALID_PARAMETER, hostile(nullptr));
    const int empty = hostile("");
    if (!row.takesNoTags) {
        EXPECT_EQ(ERROR_INVALID_PARAMETER, empty);
    }
    for (std::size_t i = 0; i < row.tags.size(); ++i) {
        const Tag& tag = row.tags[i];
        for (const TagShape& shape : kTagShapes) {
            // A port that can never be made is waited for ten times; see the slow test.
            if (tag.portOfMonitor && shape.huge) continue;
            const std::string params = paramsWith(row, i, shape.element(tag.key, tag.good));
            SCOPED_TRACE(std::string(tag.key) + ", " + shape.name + ": " + printable(params));
            const int code = hostile(params.c_str());
            if (shape.effect == Effect::TagLost && tag.required) {
                EXPECT_EQ(ERROR_INVALID_PARAMETER, code);
            }
            if (shape.effect == Effect::FirstCounts) {
                EXPECT_EQ(tag.storedInRecord ? ERROR_INVALID_PARAMETER : normal.code, code);
            }
            if (shape.effect == Effect::Nested && tag.storedInRecord) {
                EXPECT_EQ(ERROR_INVALID_PARAMETER, code);
            }
        }
    }
    // Still answering as before.
    prepareMonitor(row, good);
    EXPECT_EQ(normal, call(row, good.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Exports, HostileParamsTest, ::testing::ValuesIn(exportRows()),
                         [](const ::testing::TestParamInfo<ExportRow>& info) {
                             return std::string(info.param.name);
                         });

// Cases are written only for exports of the table that take parameters: a row renamed or
// removed there leaves no cases that nothing runs.
TEST(HostileTableTest, CasesAreWrittenForExportsOfTheTableThatTakeParameters) {
    for (const ExportCases& cases : writtenCases()) {
        const kmx::ExportRow* table = kmx::findExport(cases.name);
        EXPECT_TRUE(table && table->kind != kmx::ExportKind::Session &&
                    kmx::takesParams(table->shape))
            << cases.name;
    }
}

// The exports of the table with an output buffer; each has output for the hostile port.
std::vector<kmx::ExportRow> bufferRows() {
    std::vector<kmx::ExportRow> rows;
    for (const kmx::ExportRow& row : kmx::kExportRows)
        if (kmx::answersBuffer(row.shape)) rows.push_back(row);
    return rows;
}

enum class Room { Zero, One, ExactLessOne, Exact };
enum class LengthAt { Own, Null, BufferStart, BufferMiddle };

struct BufferCase {
    const char* name;
    bool nullBuffer;
    Room room;
    LengthAt length;
};

const BufferCase kBufferCases[] = {
    {"size 0, null buffer", true, Room::Zero, LengthAt::Own},
    {"size 1, null buffer", true, Room::One, LengthAt::Own},
    {"exact size, null buffer", true, Room::Exact, LengthAt::Own},
    {"size 0", false, Room::Zero, LengthAt::Own},
    {"size 1", false, Room::One, LengthAt::Own},
    {"exact size less one", false, Room::ExactLessOne, LengthAt::Own},
    {"exact size", false, Room::Exact, LengthAt::Own},
    {"null length, exact size", false, Room::Exact, LengthAt::Null},
    {"null length, size 0", false, Room::Zero, LengthAt::Null},
    {"length at the buffer's start, exact size", false, Room::Exact, LengthAt::BufferStart},
    {"length inside the buffer, exact size", false, Room::Exact, LengthAt::BufferMiddle},
    {"length inside the buffer, exact size less one", false, Room::ExactLessOne,
     LengthAt::BufferMiddle},
};

// A length variable inside the buffer starts as four fill bytes, so that "no output" covers it.
constexpr std::uint32_t kUntouchedLength = 0xBDBDBDBD;

std::uint32_t roomFor(Room room, std::uint32_t needed) {
    switch (room) {
        case Room::Zero: return 0;
        case Room::One: return 1;
        case Room::ExactLessOne: return needed - 1;
        case Room::Exact: return needed;
    }
    return 0;
}

class HostileBufferTest : public ::testing::TestWithParam<kmx::ExportRow> {
protected:
    int callWith(void* buffer, std::uint32_t size, std::uint32_t* length) {
        const kmx::ExportRow& row = GetParam();
        return kmx::callInShape(entryOf(row.name), row.shape, params_.c_str(), buffer, size,
                                length);
    }
    // The whole output, with a buffer that holds it.
    std::string fullOutput() {
        GuardedBuffer buffer(kRoomy);
        std::uint32_t length = 0;
        EXPECT_EQ(ERROR_SUCCESS, callWith(buffer.data(), kRoomy, &length));
        EXPECT_TRUE(buffer.guardsIntact());
        return buffer.contents(length);
    }
    std::string params_ = kmx::makeTagged("PORTNAME", kHostilePort);
};

TEST_P(HostileBufferTest, AnswersTheContractForEverySizeBufferAndLength) {
    const std::string output = fullOutput();
    const auto needed = static_cast<std::uint32_t>(output.size());
    ASSERT_GT(needed, 1u);
    std::set<int> answered;
    for (const BufferCase& c : kBufferCases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t size = roomFor(c.room, needed);
        GuardedBuffer buffer(size);
        std::uint32_t own = 0xDEADBEEF;
        const std::uint32_t middle = size / 2;
        std::uint32_t* length = &own;
        if (c.length == LengthAt::Null) length = nullptr;
        if (c.length == LengthAt::BufferStart) length = buffer.lengthAt(0, kUntouchedLength);
        if (c.length == LengthAt::BufferMiddle) length = buffer.lengthAt(middle, kUntouchedLength);
        const KeptState before = readKeptState();
        const int code = callWith(c.nullBuffer ? nullptr : buffer.data(), size, length);
        answered.insert(code);
        EXPECT_TRUE(buffer.guardsIntact()) << "written outside the buffer";
        if (c.nullBuffer || c.length != LengthAt::Own) {
            // No room to answer in: refused, nothing written, nothing stored.
            EXPECT_EQ(ERROR_INVALID_PARAMETER, code);
            EXPECT_TRUE(buffer.holdsNoOutput());
            EXPECT_EQ(0xDEADBEEF, own);
            expectSameState(before, readKeptState(), false);
        } else if (size < needed) {
            EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, code);
            EXPECT_EQ(needed, own);
            EXPECT_TRUE(buffer.holdsNoOutput());
        } else {
            EXPECT_EQ(ERROR_SUCCESS, code);
            EXPECT_EQ(needed, own);
            EXPECT_TRUE(buffer.contents(size) == output);
        }
    }
    std::string codes;
    for (int code : answered) codes += " " + std::to_string(code);
    std::printf("%s buffers answered:%s\n", GetParam().name, codes.c_str());
    EXPECT_EQ(output, fullOutput()) << "answers differently afterwards";
}

INSTANTIATE_TEST_SUITE_P(Exports, HostileBufferTest, ::testing::ValuesIn(bufferRows()),
                         [](const ::testing::TestParamInfo<kmx::ExportRow>& info) {
                             return std::string(info.param.name);
                         });

int callNoArgs(const char* name) {
    return HostileBed::library().get<kmx::NoArgsExport>(name)();
}

// Every export of the table that takes a pointer (all but the shape None), with nothing but null
// pointers.
void expectEveryExportRefuses(int code) {
    for (const kmx::ExportRow& row : kmx::kExportRows) {
        if (row.shape == kmx::ExportShape::None) continue;
        const FARPROC entry = entryOf(row.name);
        EXPECT_EQ(code, kmx::callInShape(entry, row.shape, nullptr, nullptr, 0, nullptr))
            << row.name;
    }
}

TEST(HostileLifecycleTest, CallsOutOfOrderAnswer1359AndInitializeBringsTheLibraryBack) {
    const ExportRow& ina = rowNamed("GetINAInfoKmx");
    const std::string inaParams = goodParams(ina);
    const Answer normal = call(ina, inaParams.c_str());
    const int firewall = callNoArgs("CreateP2PExceptions");
    EXPECT_TRUE(firewall == ERROR_SUCCESS || firewall == ERROR_NOT_SUPPORTED) << firewall;

    EXPECT_EQ(ERROR_SUCCESS, callNoArgs("Initialize"));  // a second time: not a counter
    EXPECT_EQ(firewall, callNoArgs("CreateP2PExceptions"));
    EXPECT_EQ(ERROR_SUCCESS, callNoArgs("Uninitialize"));
    EXPECT_EQ(ERROR_SUCCESS, callNoArgs("Uninitialize"));

    const KeptState before = readKeptState();
    expectEveryExportRefuses(ERROR_INTERNAL_ERROR);
    EXPECT_EQ(ERROR_INTERNAL_ERROR, callNoArgs("CreateP2PExceptions"));
    EXPECT_EQ(ERROR_INTERNAL_ERROR, call(ina, inaParams.c_str()).code);
    expectSameState(before, readKeptState(), false);

    EXPECT_EQ(ERROR_SUCCESS, callNoArgs("Initialize"));
    EXPECT_EQ(firewall, callNoArgs("CreateP2PExceptions"));
    EXPECT_EQ(normal, call(ina, inaParams.c_str()));
    expectEveryExportRefuses(ERROR_INVALID_PARAMETER);
}

// A port name of 1 MB can never be listed, so the export asks the monitor ten times, 5 seconds
// apart (about 45 seconds), before it answers. Both exports that wait so are asked at once.
TEST(HostilePortNameTest, SlowHugePortNamesAreWaitedForAndAnswer1796) {
    const LoadedLibrary& library = HostileBed::library();
    const std::string add = kmx::makeTagged("PORTNAME", megabyte());
    const std::string move =
        kmx::makeTagged("OLDPORT", kIdlePort) + kmx::makeTagged("NEWPORT", megabyte());
    const KeptState before = readKeptState();
    int added = 0, moved = 0;
    std::thread adding([&] { added = library.params("AddPortKmx")(add.c_str()); });
    moved = library.params("SwitchAllPrintObjectPortsKmx")(move.c_str());
    adding.join();
    EXPECT_EQ(ERROR_UNKNOWN_PORT, added);
    EXPECT_EQ(ERROR_UNKNOWN_PORT, moved);
    expectSameState(before, readKeptState(), false);
}

}  // namespace

}  // namespace kmxtest

/*
 * Checks the logger by writing real files and reading them back as whole CR LF lines. Most tests
 * share a fixture that gives each one its own file, named after process and test, and removes it
 * afterwards. A subclass with fixed options and a hand-set tick count makes header and cache
 * behaviour repeatable. The concurrency tests append from threads and from child processes, then
 * count lines, and one also probes the log's named mutex from outside. The tests of CriticalLog
 * run in child processes, because its first call decides file and source for the calls that follow
 * in the same process.
 */
#include "log/logger.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#include <iomanip>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/unique.h"
#include "support/child_process.h"
#include "support/paths.h"
#include "windows/event.h"

using kmx::BasicLogger;
using kmx::LoggerComponent;

namespace {

using kmxtest::tempPath;

// Binary mode keeps CR LF as written; text mode would turn it into a bare LF and hide wrong line
// ends. A file that can't be opened gives an empty string, so a missing log shows up as zero
// lines.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The file's lines, each checked to end in CR LF with no stray line break inside.
std::vector<std::string> wholeLines(const std::string& path) {
    const std::string text = readAll(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // An unfinished last line is reported and left out of the result, so the caller's line
        // count is short by one too.
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at the end of " << path;
            break;
        }
        const std::string line = text.substr(start, end - start);
        // The search above stops only at the pair, so a lone CR or LF would still be inside the
        // line: "a\nb\r\n" arrives here as one line and fails.
        EXPECT_EQ(std::string::npos, line.find_first_of("\r\n")) << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// A logger whose header options and clock the test decides.
class TestLogger : public BasicLogger {
public:
    TestLogger(const char* file, int clock, int pid, int tid)
        : BasicLogger(file, 25), clock(clock), pid(pid), tid(tid) {
        // The clock is swapped only after the base constructor has run, so test time applies from
        // here on and not during construction.
        tickCount = &testTick;
    }
    void getOption(const std::string& name, int& value, int defaultValue) override {
        // Every call is counted, whatever the name. Tests therefore compare the count before and
        // after a step instead of its absolute value.
        ++optionReads;
        if (name == "Clocktime_In_Header")
            value = clock;
        else if (name == "Proc_Id_In_Header")
            value = pid;
        else if (name == "Thread_Id_In_Header")
            value = tid;
        else
            BasicLogger::getOption(name, value, defaultValue);
    }
    static DWORD testTick() { return now; }
    // Static because tickCount takes a plain function, which has no object to read from. All
    // TestLogger objects share this time and it keeps its last value between tests, so a test that
    // depends on it sets it first.
    static DWORD now;
    int clock, pid, tid;
    int optionReads = 0;
};
DWORD TestLogger::now = 1000;

// Four digits is a minimum, not a limit: 0x1a gives "001a", while 0x12345 stays "12345".
std::string hex4(DWORD id) {
    std::ostringstream text;
    text << std::hex << std::setw(4) << std::setfill('0') << id;
    return text.str();
}

class LoggerTest : public ::testing::Test {
protected:
    // The process id keeps parallel runs apart and the test name keeps the tests apart. A file
    // left by an earlier run is deleted first, since the logger appends and old lines would be
    // counted.
    void SetUp() override {
        path = tempPath("kmx-logger-" + std::to_string(::GetCurrentProcessId()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
        ::DeleteFileA(path.c_str());
    }
    void TearDown() override { ::DeleteFileA(path.c_str()); }
    std::string path;
};

TEST_F(LoggerTest, LineFormat) {
    LoggerComponent source("DebugData", 1);
    LoggerComponent longSource("AComponentNameLongerThan25Chars");
    {
        BasicLogger logger(path.c_str(), 25);
        logger.log(source, 1, "clock on by default");
        logger.log(longSource, 1, std::string("long name"));
    }
    {
        // With the clock off and both ids on, the line must begin directly with "pid=".
        TestLogger ids(path.c_str(), 0, 1, 1);
        ids.log(source, 1, "ids");
    }
    const auto lines = wholeLines(path);
    ASSERT_EQ(3u, lines.size());
    // The name is padded to the width of 25 and followed by one separating space: "DebugData" has
    // 9 characters, so 16 spaces of padding and then one more.
    EXPECT_TRUE(std::regex_match(
        lines[0],
        std::regex(
            R"(\d{4}/\d{2}/\d{2}-\d{2}:\d{2}:\d{2}\.\d{3} DebugData {16} clock on by default)")))
        << lines[0];
    // This name has 31 characters, more than the width of 25. It must appear uncut, with just the
    // separating space after it.
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(R"(\S+ AComponentNameLongerThan25Chars long name)")))
        << lines[1];
    EXPECT_EQ("pid=" + hex4(::GetCurrentProcessId()) + " tid=" + hex4(::GetCurrentThreadId()) +
                  " DebugData                 ids",
              lines[2]);
}

TEST_F(LoggerTest, RelativeNameLandsInTheRootOfTheWindowsDrive) {
    const std::string name =
        "kmx-logger-relative-" + std::to_string(::GetCurrentProcessId()) + ".log";
    BasicLogger logger(name.c_str(), 25);
    char windows[MAX_PATH];
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    // The first three characters of the Windows directory are the drive's root, such as "C:\" from
    // "C:\Windows".
    EXPECT_EQ(std::string(windows, 3) + name, logger.getLogPath());
    LoggerComponent source("x");
    logger.log(source, 1, "here");
    EXPECT_EQ(1u, wholeLines(logger.getLogPath()).size());
    // This file lies outside the fixture's path, so TearDown would not remove it.
    logger.deleteLog();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(logger.getLogPath().c_str()));
}

TEST_F(LoggerTest, StartLogTellsWhetherTheFileExists) {
    BasicLogger logger(path.c_str(), 25);
    // Neither an expected answer nor a default, so a call that leaves the value alone is noticed.
    int value = 5;
    logger.getOption("startLog", value, 1);
    // Making a logger creates no file: the answer is still 0 here and turns to -1 only after the
    // first line is written. The default of 1 is not used for this name.
    EXPECT_EQ(0, value);
    LoggerComponent source("x");
    logger.log(source, 1, "created by the first line");
    logger.getOption("startLog", value, 1);
    EXPECT_EQ(-1, value);
    logger.getOption("Anything", value, 9);
    EXPECT_EQ(9, value);
}

TEST_F(LoggerTest, CachedOptionsExpireAndAWrappedTickIsStale) {
    TestLogger logger(path.c_str(), 1, 0, 0);
    int value = 0;
    // With a lifetime of 5000, the value read at 1000 is 4999 old at 5999 and still good, but 5000
    // old at 6000 and read again. The 500 after 6000 counts as stale, and that read starts a new
    // lifetime, so 501 is served from the cache.
    const struct {
        DWORD now;
        bool readsAgain;
    } steps[] = {{1000, true}, {2000, false}, {5999, false},
                 {6000, true}, {6000, true},  // the same tick counts as stale, too
                 {500, true},                 // the count wrapped around: stale
                 {501, false}};
    for (const auto& step : steps) {
        TestLogger::now = step.now;
        const int before = logger.optionReads;
        logger.getCachedOption("Clocktime_In_Header", value, 0, 5000);
        EXPECT_EQ(step.readsAgain ? 1 : 0, logger.optionReads - before) << step.now;
        EXPECT_EQ(1, value);
    }
}

TEST_F(LoggerTest, WithoutItsMutexTheLoggerStillAppends) {
    // An event already holds the mutex's name: the mutex cannot be made.
    const std::string file =
        "kmx-logger-nolock-" + std::to_string(::GetCurrentProcessId()) + ".log";
    // Named events and mutexes share one namespace, so a mutex can't be created under a name an
    // event holds. The event must exist before the logger is made and stay until the logging is
    // done.
    kmx::Event squatter(true, false, "QVLOG_" + file, false);
    BasicLogger logger(tempPath(file).c_str(), 25);
    EXPECT_FALSE(logger.hasLock());
    LoggerComponent source("x");
    logger.log(source, 1, "one");
    logger.log(source, 1, "two");
    EXPECT_EQ(2u, wholeLines(logger.getLogPath()).size());
    logger.deleteLog();
}

TEST_F(LoggerTest, ThreadsOfOneProcessLogWholeLines) {
    BasicLogger shared(path.c_str(), 25);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each thread mixes its own logger with the shared one, so the lock is tested both
            // between separate loggers and between threads inside a single logger. Odd lines go to
            // the shared one, even lines to its own.
            BasicLogger own(path.c_str(), 25);
            LoggerComponent source("thread" + std::to_string(t));
            for (int i = 0; i < 250; ++i)
                (i % 2 ? shared : own)
                    .log(source, 1, "line " + std::to_string(i) + " of many words");
        });
    for (auto& thread : threads) thread.join();
    // 8 threads of 250 lines each.
    EXPECT_EQ(2000u, wholeLines(path).size());
}

// Threads sharing one logger hand its mutex to each other all the time. Each must give up exactly
// its own holds: a thread that took the next owner's count would leave the mutex held for good
// by a thread that is still alive (alive, so the system never abandons it).
TEST_F(LoggerTest, ThreadsThatStayAliveLeaveTheMutexFree) {
    BasicLogger shared(path.c_str(), 25);
    ASSERT_TRUE(shared.hasLock());
    constexpr int kThreads = 8, kLinesEach = 300;
    // Both events have to be manual-reset: one set() of finish must release all eight threads, not
    // just one.
    kmx::Event allLogged(true, false, "", false);
    kmx::Event finish(true, false, "", false);
    // The decrement is atomic, so exactly one thread sees it reach 0 and signals that all lines
    // are written.
    std::atomic<int> stillLogging{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            LoggerComponent source("thread" + std::to_string(t));
            for (int i = 0; i < kLinesEach; ++i) shared.log(source, 1, "line " + std::to_string(i));
            // log() returns once its line is written and the mutex given back.
            if (--stillLogging == 0) allLogged.set();
            // Keeps the thread alive while the mutex is examined. If it ended while owning the
            // mutex, the system would mark the mutex abandoned and the wait below would end
            // differently.
            finish.wait(INFINITE);
        });
    // The file is read only once every thread has written its lines: all of them are still alive,
    // and the mutex must be free.
    const bool logged = allLogged.wait(60000);
    // An ASSERT would return here with threads still joinable, and destroying a joinable
    // std::thread terminates the program.
    EXPECT_TRUE(logged) << stillLogging.load() << " threads still logging after 60 s";
    // The mutex is named after the file name alone, without its folder.
    const std::string name = "QVLOG_" + path.substr(path.rfind('\\') + 1);
    // Waiting needs SYNCHRONIZE and releasing needs MUTEX_MODIFY_STATE. A mutex belongs to a
    // thread, and this thread has logged nothing, so its wait can't succeed merely by repeating a
    // hold of its own.
    kmx::UniqueHandle other(::OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str()));
    EXPECT_TRUE(other) << ::GetLastError();  // no early return: the threads must be joined
    if (other) {
        const DWORD waitResult = ::WaitForSingleObject(other.get(), 10000);
        // An abandoned mutex would answer WAIT_ABANDONED and fail here as well as a timeout.
        EXPECT_EQ(WAIT_OBJECT_0, waitResult) << "a live thread still holds the log mutex";
        if (waitResult == WAIT_OBJECT_0) ::ReleaseMutex(other.get());
    }
    // Must be reached whatever failed above, or the joins would wait forever.
    finish.set();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(static_cast<std::size_t>(kThreads * kLinesEach), wholeLines(path).size());
}

// Past 2 GiB a 32-bit file position no longer reaches the end: lines must still be appended
// there, never written over the start of the file.
TEST_F(LoggerTest, ALogOfTwoGigabytesAndMoreStillGrowsAtItsEnd) {
    // 2,147,483,648 + 4096 bytes, which is past the largest signed 32-bit value, 2,147,483,647.
    const LONGLONG existing = (2LL << 30) + 4096;
    {
        // Opened without sharing, so the handle has to be closed by the end of this block before
        // the logger can open the file.
        kmx::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        DWORD written = 0;
        // A marker at offset 0: a line written over the start of the file would destroy it.
        ASSERT_TRUE(::WriteFile(file.get(), "HEAD", 4, &written, nullptr));
        LARGE_INTEGER end;
        end.QuadPart = existing;
        ASSERT_TRUE(::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(file.get()));  // sparse on the host: no real 2 GiB written
    }
    BasicLogger logger(path.c_str(), 25);
    LoggerComponent source("big");
    logger.log(source, 1, "at the end");

    kmx::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    char head[4] = {};
    DWORD read = 0;
    ASSERT_TRUE(::ReadFile(file.get(), head, 4, &read, nullptr));
    EXPECT_EQ("HEAD", std::string(head, 4));
    LARGE_INTEGER size;
    ASSERT_TRUE(::GetFileSizeEx(file.get(), &size));
    // Stops here if nothing was added, because the difference is used below as a buffer size and
    // must be greater than 0.
    ASSERT_GT(size.QuadPart, existing);
    LARGE_INTEGER at;
    at.QuadPart = existing;
    ASSERT_TRUE(::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN));
    // Only the bytes past the old end are read, so the 2 GiB before them never enter memory.
    std::string tail(static_cast<std::size_t>(size.QuadPart - existing), '\0');
    ASSERT_TRUE(::ReadFile(file.get(), &tail[0], static_cast<DWORD>(tail.size()), &read, nullptr));
    EXPECT_NE(std::string::npos, tail.find(" big                       at the end\r\n")) << tail;
}

// Writers in separate processes: every line whole, none lost.
TEST_F(LoggerTest, ProcessesAppendingTogetherLoseNothing) {
    constexpr int kLines = 1500;
    for (int writers : {2, 8}) {
        SCOPED_TRACE(std::to_string(writers) + " processes");
        ::DeleteFileA(path.c_str());
        // Starting a child returns only with its result, so each start gets a thread of its own;
        // otherwise the writers would run one after another.
        std::vector<std::thread> starters;
        // Sized in advance so that each thread writes only its own element. No lock is needed, and
        // the results are read only after the joins.
        std::vector<kmxtest::ChildResult> results(writers);
        for (int w = 0; w < writers; ++w)
            starters.emplace_back([&, w] {
                results[w] =
                    kmxtest::runTestsInChild("LoggerChild.*", "",
                                             "--log=" + path + " --writer=" + std::to_string(w) +
                                                 " --lines=" + std::to_string(kLines));
            });
        for (auto& starter : starters) starter.join();
        for (const auto& result : results) kmxtest::expectChildPassed(result);
        const auto lines = wholeLines(path);
        // 3000 lines for two writers, 12000 for eight.
        EXPECT_EQ(static_cast<std::size_t>(writers * kLines), lines.size());
        std::set<std::string> seen;
        // One digit is enough for the writer numbers 0 to 7. The second group, such as "w3 n17",
        // identifies a line across all processes.
        const std::regex shape(R"(\S+ writer(\d) +(w\d+ n\d+) payload)");
        for (const auto& line : lines) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
            // insert reports false for a key already present. With the right total and no key
            // twice, no line can have been lost unnoticed.
            EXPECT_TRUE(seen.insert(match[2]).second) << "twice: " << line;
        }
        EXPECT_EQ(lines.size(), seen.size());
    }
}

// Reads "--name=value" from this process's command line, or gives an empty string if the name is
// absent. The value ends at the next space and so can't contain one.
std::string argument(const std::string& name) {
    const std::string line = ::GetCommandLineA();
    const std::size_t at = line.find("--" + name + "=");
    if (at == std::string::npos) return std::string();
    // The 3 covers the two dashes and the equals sign: for "--lines=1500" the value starts 5 + 3 =
    // 8 characters in.
    const std::size_t start = at + name.size() + 3;
    // For the last argument find returns npos; the length is then far too large and substr cuts it
    // at the end of the string.
    return line.substr(start, line.find(' ', start) - start);
}

TEST(LoggerChild, AppendLines) {
    KMX_CHILD_ONLY();
    const std::string writer = argument("writer");
    // Throws if the argument is missing, so a child started without its arguments fails instead of
    // writing nothing.
    const int count = std::stoi(argument("lines"));
    BasicLogger logger(argument("log").c_str(), 25);
    LoggerComponent source("writer" + writer);
    for (int i = 0; i < count; ++i)
        logger.log(source, 1, "w" + writer + " n" + std::to_string(i) + " payload");
}

// Each case needs a fresh process: a CriticalLog call made earlier in the same one would already
// have fixed the file and the source.
TEST(CriticalLogTest, FirstCallNamesTheFileAndTheSource) {
    kmxtest::expectChildPassed(kmxtest::runTestsInChild("CriticalLogChild.KeepsTheFirst"));
    kmxtest::expectChildPassed(
        kmxtest::runTestsInChild("CriticalLogChild.UnnamedLogGoesToAllUsers"));
}

TEST(CriticalLogChild, KeepsTheFirst) {
    KMX_CHILD_ONLY();
    const std::string first =
        tempPath("kmx-critical-first-" + std::to_string(::GetCurrentProcessId()));
    const std::string second =
        tempPath("kmx-critical-second-" + std::to_string(::GetCurrentProcessId()));
    kmx::CriticalLog(first, "FirstSource", "one", nullptr);
    kmx::CriticalLog(second, "SecondSource", "two", nullptr);
    const auto lines = wholeLines(first + ".log");
    ASSERT_EQ(2u, lines.size());
    // The second call's text must appear under the first call's source and in the first call's
    // file.
    EXPECT_NE(std::string::npos, lines[1].find(" FirstSource               two"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((second + ".log").c_str()));
    ::DeleteFileA((first + ".log").c_str());
}

TEST(CriticalLogChild, UnnamedLogGoesToAllUsers) {
    KMX_CHILD_ONLY();
    kmx::CriticalLog("", "DebugData", "to all users", ::GetModuleHandleA(nullptr));
    char expanded[MAX_PATH];
    ::ExpandEnvironmentStringsA("%ALLUSERSPROFILE%\\log_.log", expanded,
                                MAX_PATH);  // log_tests
    const auto lines = wholeLines(expanded);
    // back() on an empty vector is undefined, so the test must stop here.
    ASSERT_FALSE(lines.empty());
    // The log has a fixed name and is not cleared beforehand, so only its last line is sure to
    // come from this call.
    EXPECT_NE(std::string::npos, lines.back().find(" DebugData                 to all users"));
    ::DeleteFileA(expanded);
}

}  // namespace

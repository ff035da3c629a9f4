/*
 * Appends text lines to a log file that several processes may share, and keeps one process-wide
 * critical log on top of that. log() reads its header options through a short-lived cache, takes
 * the named mutex if there is one, builds the line and passes it to append(), which opens, writes
 * and closes the file. With a mutex, it must stay held across append(), because seeking to the end
 * and writing are separate steps. CriticalLog() creates its logger and source under a critical
 * section and reuses them; logLibraryNotice() wraps it and swallows exceptions.
 */
#include "log/logger.h"

#include <cstring>

#include "foundation/ascii.h"
#include "foundation/exception.h"
#include "foundation/module_path.h"
#include "foundation/number_text.h"
#include "windows/mutex.h"

namespace kmx {

namespace {

constexpr int kCriticalLevel = 1;
constexpr int kCriticalNameWidth = 25;
constexpr unsigned kOptionMaxAgeMs = 5000;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Pads but never cuts: at width 25 "DebugData" gains 16 spaces, while a 30-character name stays
// whole and pushes the text column right.
std::string padded(std::string name, int width) {
    if (static_cast<int>(name.size()) < width) name.append(width - name.size(), ' ');
    return name;
}

std::string timeStamp() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return decimal(now.wYear, 4) + '/' + decimal(now.wMonth, 2) + '/' + decimal(now.wDay, 2) + '-' +
           decimal(now.wHour, 2) + ':' + decimal(now.wMinute, 2) + ':' + decimal(now.wSecond, 2) +
           '.' + decimal(now.wMilliseconds, 3) + ' ';
}

std::string hexId(const char* label, DWORD id) {
    return std::string(label) + '=' + hex(id, 4) + ' ';
}

}  // namespace

BasicLogger::BasicLogger(const char* logFile, int nameWidth)
    : nameWidth(nameWidth), fileSecurity(false) {
    const std::string file = logFile ? logFile : "";
    try {
        // Only the file name goes into the mutex name, since a kernel object name cannot hold a
        // path's backslashes. Files of the same name in different folders therefore wait for each
        // other.
        lock.reset(new Mutex(false, "QVLOG_" + fileNameOf(file), true));
    } catch (const Win32Exception&) {
        // Without the mutex lines are still appended, only not serialised across processes.
    }
    if (file.find('\\') != std::string::npos) {
        logPath = file;
    } else {
        char windows[261] = {};
        const UINT n = ::GetWindowsDirectoryA(windows, sizeof windows);
        // 0 means the call failed and a value above 260 that the path did not fit. Otherwise the
        // first three characters are the drive root: "C:\Windows" and "tmrf.log" give
        // "C:\tmrf.log".
        const std::string root = n == 0 || n > 260 ? std::string("c:\\") : std::string(windows, 3);
        logPath = root + file;
    }
}

// Defined here because the header only declares Mutex, and destroying the unique_ptr needs the
// complete type.
BasicLogger::~BasicLogger() = default;

void BasicLogger::log(LoggerComponent& component, int level, const std::string& text) {
    log(component, level, text.c_str());
}

void BasicLogger::log(LoggerComponent& component, int level, const char* text) {
    int clock = 0, pid = 0, tid = 0;
    getCachedOption("Clocktime_In_Header", clock, 1, kOptionMaxAgeMs);
    getCachedOption("Proc_Id_In_Header", pid, 0, kOptionMaxAgeMs);
    getCachedOption("Thread_Id_In_Header", tid, 0, kOptionMaxAgeMs);
    if (!text) text = "";

    std::unique_ptr<InterProcessLock> held;
    if (lock) held.reset(new InterProcessLock(*lock));
    // Built with the mutex held, so time stamps follow the order of the lines. The prefix and
    // suffix hooks run under it too, and a slow override holds up every process logging here.
    std::string line = linePrefix(component, level, text);
    if (clock) line += timeStamp();
    if (pid) line += hexId("pid", ::GetCurrentProcessId());
    if (tid) line += hexId("tid", ::GetCurrentThreadId());
    line += padded(component.getName(), nameWidth) + " ";
    line += text;
    line += lineSuffix(component, level, text);
    line += "\r\n";
    append(line);
}

void BasicLogger::append(const std::string& line) {
    {
        // This handle only probes for the file and is closed before the real open. Any failure to
        // open counts as missing, and the hook runs before OPEN_ALWAYS can create the file.
        UniqueFile existing(::CreateFileA(logPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                          fileSecurity.getSecurityAttributes(), OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!existing) onLogFileMissing();
    }
    // Under the mutex the line goes where the file ends now. Without it, an append-only handle
    // keeps concurrent writers from overwriting each other's lines.
    const DWORD access = lock ? GENERIC_READ | GENERIC_WRITE : FILE_APPEND_DATA;
    UniqueFile file(::CreateFileA(logPath.c_str(), access, kShareAll,
                                  fileSecurity.getSecurityAttributes(), OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;  // the line is lost; logging never fails the caller
    if (lock) {
        // Relative to the end, with the high word: a position read as 32 bits would wrap past
        // 2 GiB and put the line over the start of the file.
        LONG high = 0;
        ::SetFilePointer(file.get(), 0, &high, FILE_END);
    }
    DWORD written = 0;
    ::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void BasicLogger::deleteLog() {
    std::unique_ptr<InterProcessLock> held;
    if (lock) held.reset(new InterProcessLock(*lock));
    ::DeleteFileA(logPath.c_str());
}

void BasicLogger::getOption(const std::string& name, int& value, int defaultValue) {
    value = defaultValue;
    if (name != "startLog") return;
    UniqueFile file(::CreateFileA(logPath.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    value = file ? -1 : 0;
}

// The cache is keyed by name alone, so a fresh entry is returned even if this call passes another
// default. The lock stays held during getOption(), which makes other threads wait for the new
// entry.
void BasicLogger::getCachedOption(const std::string& name, int& value, int defaultValue,
                                  unsigned maxAgeMs) {
    Lock held(optionCacheLock);
    const DWORD now = tickCount();
    auto cached = optionCache.find(name);
    if (cached != optionCache.end()) {
        const DWORD then = cached->second.second;
        // With a limit of 5000, an entry from tick 1000 still serves at 5999 and is read again at
        // 6000. A wrapped count makes `then` larger than `now` and also forces a new read.
        if (then < now && now - then < maxAgeMs) {
            value = cached->second.first;
            return;
        }
    }
    getOption(name, value, defaultValue);
    optionCache[name] = {value, now};
}

namespace {

// The process-wide source and logger of the critical log, made by the first call.
struct CriticalLogState {
    CriticalSection creation;
    std::unique_ptr<LoggerComponent> source;
    std::unique_ptr<BasicLogger> logger;
};

CriticalLogState& criticalLog() {
    static CriticalLogState state;  // made at library load, with the other statics
    return state;
}
// Touching the state here builds it during static initialisation, so its critical section is
// normally ready before threads compete for the first call.
const CriticalLogState& madeAtLoad = criticalLog();

// A given name has no folder, so BasicLogger places it at the drive root. With an empty name, a
// module file "Viewer.dll" yields "view.log" in the expanded folder.
std::string criticalLogFile(const std::string& logName, HMODULE module) {
    if (!logName.empty()) return logName + ".log";
    char expanded[MAX_PATH] = {};
    const DWORD n = ::ExpandEnvironmentStringsA("%ALLUSERSPROFILE%\\", expanded, MAX_PATH);
    const std::string folder = n == 0 || n > MAX_PATH ? std::string() : std::string(expanded);
    std::string path;
    if (!moduleFileName(module, path))
        KMX_THROW(Win32Exception, "CriticalLog(): GetModuleFileName failed", ::GetLastError());
    return folder + asciiLower(fileNameOf(path).substr(0, 4)) + ".log";
}

}  // namespace

void CriticalLog(std::string logName, std::string componentName, std::string message,
                 HMODULE module) {
    CriticalLogState& state = criticalLog();
    BasicLogger* logger;
    LoggerComponent* source;
    {
        Lock held(state.creation);
        if (!state.logger) {
            const std::string file = criticalLogFile(logName, module);
            // The logger is assigned last and is what the check above tests, so if its
            // construction throws, the next call starts over.
            state.source.reset(new LoggerComponent(componentName, kCriticalLevel));
            state.logger.reset(new BasicLogger(file.c_str(), kCriticalNameWidth));
        }
        // The pointers stay valid after the lock is released because neither object is replaced
        // once the logger exists. Writing outside the lock keeps slow file access from blocking
        // other callers here.
        logger = state.logger.get();
        source = state.source.get();
    }
    logger->log(*source, kCriticalLevel, message);
}

// The catch-all is required: an exception leaving a noexcept function would end the process. If
// another call created the critical log first, the notice goes to that file instead.
void logLibraryNotice(const std::string& message) noexcept {
    try {
        CriticalLog("tmrf", "DebugData", message, nullptr);
    } catch (...) {
        // The notice is lost; what the caller goes on with does not depend on it.
    }
}

}  // namespace kmx

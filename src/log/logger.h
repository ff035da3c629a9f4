// The log that several processes may append to: each line is assembled in memory (time stamp,
// optional process and thread ids, the padded source name, the text) and appended whole under a
// named mutex. The file is opened and closed again for every line.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "foundation/unique.h"
#include "windows/security.h"

namespace kmx {

class Mutex;

// The source of a line.
class LoggerComponent {
public:
    explicit LoggerComponent(const std::string& name, int level = 0) : name(name), level(level) {}
    virtual std::string getName() const { return name; }
    virtual void setLevel(int value) { level = value; }
    virtual int getLevel() const { return level; }
    virtual ~LoggerComponent() = default;

private:
    std::string name;
    int level;
};

class BasicLogger {
public:
    // `logFile` with a backslash is used as it is; without one it goes to the root of the drive
    // that holds the Windows directory. The mutex is "QVLOG_" + the file's name; when it cannot
    // be made the logger still appends, without the cross-process lock.
    BasicLogger(const char* logFile, int nameWidth);
    virtual ~BasicLogger();
    BasicLogger(const BasicLogger&) = delete;
    BasicLogger& operator=(const BasicLogger&) = delete;

    virtual void log(LoggerComponent& component, int level, const std::string& text);
    // Appends one line; a file that cannot be opened loses the line silently. Raises
    // Win32Exception only when waiting for the mutex fails.
    virtual void log(LoggerComponent& component, int level, const char* text);
    virtual void deleteLog();
    // `defaultValue`, except "startLog": -1 while the log file exists, else 0.
    virtual void getOption(const std::string& name, int& value, int defaultValue);
    virtual void onLogFileMissing() {}
    virtual std::string linePrefix(LoggerComponent&, int, const char*) { return std::string(); }
    virtual std::string lineSuffix(LoggerComponent&, int, const char*) { return std::string(); }

    // The option as getOption answers it, read again once `maxAgeMs` have passed (or the tick
    // count wrapped around). Safe from several threads at once.
    void getCachedOption(const std::string& name, int& value, int defaultValue, unsigned maxAgeMs);

    const std::string& getLogPath() const { return logPath; }
    bool hasLock() const { return static_cast<bool>(lock); }

protected:
    // Where "now" comes from; a test logger replaces it to make the tick count wrap around.
    DWORD (*tickCount)() = &systemTickCount;

private:
    static DWORD systemTickCount() { return ::GetTickCount(); }
    void append(const std::string& line);

    std::unique_ptr<Mutex> lock;
    std::string logPath;
    int nameWidth;
    SecurityEveryone fileSecurity;
    std::map<std::string, std::pair<int, DWORD>> optionCache;
    CriticalSection optionCacheLock;
};

// One line in the critical log. The first call names the file (`logName` + ".log", or, for an
// empty name, %ALLUSERSPROFILE%\ + the first four characters of `module`'s file name + ".log")
// and the source; every later line of the process goes to that file under that source. Raises
// Win32Exception (code 0) when an empty `logName` needs a module file name that cannot be read.
void CriticalLog(std::string logName, std::string componentName, std::string message,
                 HMODULE module);

// One line in the critical log under the library's own log name and source ("tmrf" and
// "DebugData": the file tmrf.log at the root of the Windows drive), for a refusal the library
// goes on after. Never throws: a line that cannot be written is lost.
void logLibraryNotice(const std::string& message) noexcept;

}  // namespace kmx

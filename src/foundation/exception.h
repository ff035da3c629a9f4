// The library's one failure family. Inside the library failures travel as these values; the
// export frame is the only place that turns them into return codes.
#pragma once

#include <string>

namespace kmx {

class Exception {
public:
    Exception(const std::string& message, int errorCode, const std::string& sourceFile,
              int sourceLine);
    virtual ~Exception() = default;

    // The error number as text: "" for 0, otherwise the signed decimal number.
    virtual std::string getErrorText() const;
    // The number the export frame returns for this failure.
    virtual int getErrorCode() const;
    virtual std::string getMessage() const;

    const std::string& getSourceFile() const { return sourceFile; }
    int getSourceLine() const { return sourceLine; }

protected:
    std::string message;
    int errorCode;
    std::string sourceFile;
    int sourceLine;
};

// Failures of Windows calls: registry, files, modules, threads, synchronisation objects.
class Win32Exception : public Exception {
public:
    using Exception::Exception;
    // "" for 0, otherwise "Win32(<code>) <system text>".
    std::string getErrorText() const override;
};

// Socket failures.
class WinSockException : public Exception {
public:
    using Exception::Exception;
    // Always "WINSOCK(<code>) <system text>", 0 included.
    std::string getErrorText() const override;
};

// The system's English message for a Windows error number, on one line (CR and LF removed).
// Never throws: when there is no text, "Error getting message:<last error>".
std::string systemErrorText(int code);

}  // namespace kmx

// Raise sites name only what failed and the code; the source location comes from here. The code
// is taken before the message is built: building it may allocate, and allocating may change the
// thread's last error that `code` is so often read from.
#define KMX_THROW(ExceptionType, message, code)                           \
    do {                                                                  \
        const int kmxThrownCode = static_cast<int>(code);                 \
        throw ExceptionType((message), kmxThrownCode, __FILE__, __LINE__); \
    } while (false)

#include "support/child_process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "foundation/unique.h"

namespace kmxtest {

namespace {

const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\";

std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The version setting of one executable name, removed again when the scope ends.
class VersionOverride {
public:
    VersionOverride(const std::string& exeName, const std::string& version)
        : keyPath_(kAppDefaults + exeName) {
        kmx::UniqueKey key;
        EXPECT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, key.receive(), nullptr));
        EXPECT_EQ(ERROR_SUCCESS, ::RegSetValueExA(key.get(), "Version", 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(version.c_str()),
                                                  static_cast<DWORD>(version.size() + 1)));
    }
    ~VersionOverride() { ::RegDeleteKeyA(HKEY_CURRENT_USER, keyPath_.c_str()); }

private:
    std::string keyPath_;
};

}  // namespace

ChildResult runProcess(const std::string& commandLine) {
    ChildResult result;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    kmx::UniqueHandle readEnd, writeEnd;
    if (!::CreatePipe(readEnd.receive(), writeEnd.receive(), &inheritable, 0)) {
        ADD_FAILURE() << "CreatePipe failed: " << ::GetLastError();
        return result;
    }
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    PROCESS_INFORMATION info = {};
    std::string mutableLine = commandLine;
    if (!::CreateProcessA(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &info)) {
        ADD_FAILURE() << "cannot start " << commandLine << ": " << ::GetLastError();
        return result;
    }
    kmx::UniqueHandle process(info.hProcess), thread(info.hThread);
    writeEnd.reset();  // the child holds the only write end now: end of output = child done

    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        result.output.append(chunk, got);
    // Text-mode output of the child ends lines in CR LF; tests compare plain lines.
    std::string plain;
    for (char c : result.output)
        if (c != '\r') plain += c;
    result.output.swap(plain);
    ::WaitForSingleObject(process.get(), INFINITE);
    ::GetExitCodeProcess(process.get(), &result.exitCode);
    return result;
}

ChildResult runAsWindowsVersion(const std::string& exePath, const std::string& version,
                                const std::string& arguments) {
    const std::string name = fileNameOf(exePath);
    const std::string stem = name.substr(0, name.rfind('.'));
    const std::string copyName = stem + "-as-" + version + ".exe";
    const std::string copyPath = exePath.substr(0, exePath.size() - name.size()) + copyName;
    if (!::CopyFileA(exePath.c_str(), copyPath.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy " << exePath << ": " << ::GetLastError();
        return {};
    }
    ChildResult result;
    {
        VersionOverride override(copyName, version);
        result = runProcess("\"" + copyPath + "\" " + arguments);
    }
    ::DeleteFileA(copyPath.c_str());
    return result;
}

ChildResult runTestsInChild(const std::string& filter, const std::string& version,
                            const std::string& extraArguments) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string arguments = "--gtest_filter=" + filter + " " + extraArguments;
    ::SetEnvironmentVariableA("KMX_TEST_CHILD", "1");
    ChildResult result = version.empty() ? runProcess("\"" + std::string(self) + "\" " + arguments)
                                         : runAsWindowsVersion(self, version, arguments);
    ::SetEnvironmentVariableA("KMX_TEST_CHILD", nullptr);
    return result;
}

bool inChild() {
    return ::GetEnvironmentVariableA("KMX_TEST_CHILD", nullptr, 0) > 0;
}

void expectChildPassed(const ChildResult& result) {
    EXPECT_EQ(0u, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("[  PASSED  ]")) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("[  SKIPPED ]")) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("0 tests")) << result.output;
}

}  // namespace kmxtest

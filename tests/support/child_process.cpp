#include "support/child_process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "foundation/unique.h"
#include "support/paths.h"
#include "support/system_folder.h"

namespace kmxtest {

namespace {

std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One setting of one executable name (below AppDefaults\<exe>\`subKey`), removed again with
// the executable's key when the scope ends.
class AppDefault {
public:
    AppDefault(const std::string& exeName, const std::string& subKey, const std::string& name,
               const std::string& value)
        : keyPath_(appDefaultsKey(exeName)) {
        const std::string path = subKey.empty() ? keyPath_ : keyPath_ + "\\" + subKey;
        kmx::UniqueKey key;
        EXPECT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                                   KEY_SET_VALUE, nullptr, key.receive(), nullptr));
        EXPECT_EQ(ERROR_SUCCESS, ::RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                                                  reinterpret_cast<const BYTE*>(value.c_str()),
                                                  static_cast<DWORD>(value.size() + 1)));
    }
    ~AppDefault() { ::RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str()); }

private:
    std::string keyPath_;
};

// Runs a copy of `exePath` named `copyName` beside it, with `setting` applied to that name.
ChildResult runCopy(const std::string& exePath, const std::string& copyName,
                    const std::string& subKey, const std::string& name, const std::string& value,
                    const std::string& arguments) {
    const std::string copyPath =
        exePath.substr(0, exePath.size() - fileNameOf(exePath).size()) + copyName;
    if (!::CopyFileA(exePath.c_str(), copyPath.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy " << exePath << ": " << ::GetLastError();
        return {};
    }
    ChildResult result;
    {
        AppDefault setting(copyName, subKey, name, value);
        result = runProcess("\"" + copyPath + "\" " + arguments);
    }
    ::DeleteFileA(copyPath.c_str());
    return result;
}

std::string stemOf(const std::string& path) {
    const std::string name = fileNameOf(path);
    return name.substr(0, name.rfind('.'));
}

std::string ownPath() {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    return self;
}

}  // namespace

std::string appDefaultsKey(const std::string& exeName) {
    return "Software\\Wine\\AppDefaults\\" + exeName;
}

ChildResult runProcess(const std::string& commandLine) {
    ChildResult result;
    // Wine starts its desktop process for the first window anyone needs. Started by the child, it
    // would keep the child's end of the output pipe open, and the read below would never end; so
    // the desktop is had here first, and this process holds it while the child runs.
    ::GetDesktopWindow();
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
    return runCopy(exePath, stemOf(exePath) + "-as-" + version + ".exe", "", "Version", version,
                   arguments);
}

ChildResult runTestsInChild(const std::string& filter, const std::string& version,
                            const std::string& extraArguments) {
    const std::string self = ownPath();
    const std::string arguments = "--gtest_filter=" + filter + " " + extraArguments;
    ::SetEnvironmentVariableA("KMX_TEST_CHILD", "1");
    ChildResult result = version.empty() ? runProcess("\"" + self + "\" " + arguments)
                                         : runAsWindowsVersion(self, version, arguments);
    ::SetEnvironmentVariableA("KMX_TEST_CHILD", nullptr);
    return result;
}

ChildResult runTestsWithNativeDll(const std::string& filter, const std::string& dll,
                                  NativeDllPlace place) {
    const std::string self = ownPath();
    // The library takes system libraries from the system folder only.
    std::unique_ptr<SystemFolderFile> installed;
    if (place == NativeDllPlace::SystemFolder)
        installed.reset(new SystemFolderFile(binDir() + dll + ".dll", dll + ".dll"));
    ::SetEnvironmentVariableA("KMX_TEST_CHILD", "1");
    ChildResult result = runCopy(self, stemOf(self) + "-native-" + dll + ".exe", "DllOverrides",
                                 dll, "native,builtin", "--gtest_filter=" + filter);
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

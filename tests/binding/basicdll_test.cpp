/*
 * Binds real DLL files through the template and checks three things: how often the handler's hooks
 * run, whether Windows still has the module mapped, and which error comes out. The fixture copies
 * a small library under a name of its own, so a look at the module list shows whether a binding
 * still holds it. Bindings of one path share a single load: the first runs onLoad, the last to go
 * runs onUnload. The failure on release is checked in a child process, through the log it writes.
 */
#include "binding/basicdll.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "support/child_process.h"
#include "support/paths.h"
#include "support/simulator.h"

using kmx::BasicDll;
using kmx::BasicDllBase;
using kmx::DllHandler;

namespace {

// Counts the hooks; copies share the counters, as the binding keeps a copy of its handler.
struct CountingHandler : DllHandler {
    std::shared_ptr<int> loads = std::make_shared<int>(0);
    std::shared_ptr<int> unloads = std::make_shared<int>(0);
    void onLoad(BasicDllBase*) override { ++*loads; }
    void onUnload(BasicDllBase*) override { ++*unloads; }
};
using CountedDll = BasicDll<CountingHandler>;

// A DLL of the build under a name of this test program's own, bound by its full path.
class BindableLibrary : public ::testing::Test {
protected:
    BindableLibrary()
        : copy(kmxtest::binDir() + "kmxbindtarget.dll", kmxtest::binDir() + kFileName),
          targetPath(copy.path()) {}
    // GetModuleHandleA adds no reference, so asking does not itself keep the library mapped.
    bool loaded() const { return ::GetModuleHandleA(kFileName) != nullptr; }
    static constexpr const char* kFileName = "kmxbindtest.dll";
    // Must stay declared ahead of targetPath: members are built in declaration order, and
    // targetPath is read from this one.
    kmxtest::ScopedCopy copy;
    const std::string targetPath;
};

TEST_F(BindableLibrary, BindingsShareOneLoad) {
    CountingHandler handler;
    {
        // Held by pointer so that the older binding can go first, while the second still needs the
        // library.
        auto first = std::make_unique<CountedDll>(targetPath, handler);
        CountedDll second(targetPath, handler);
        EXPECT_EQ(1, *handler.loads);
        EXPECT_EQ(first->getModule(), second.getModule());
        first.reset();
        EXPECT_TRUE(loaded());
        EXPECT_EQ(0, *handler.unloads);
    }
    EXPECT_EQ(1, *handler.unloads);
    EXPECT_FALSE(loaded());
    { CountedDll again(targetPath, handler); }  // bind, unbind, bind: loaded again
    // The handler's counters run on from the block above, so 2 means one fresh load here.
    EXPECT_EQ(2, *handler.loads);
    EXPECT_EQ(2, *handler.unloads);
}

TEST_F(BindableLibrary, LibraryLoadedElsewhereStaysLoaded) {
    // A reference taken outside the binding. The binding gives back only its own, so the module
    // goes with mine.reset().
    kmx::UniqueModule mine(::LoadLibraryA(targetPath.c_str()));
    { BasicDll<DllHandler> binding(targetPath); }
    EXPECT_TRUE(loaded());
    mine.reset();
    EXPECT_FALSE(loaded());
}

// A handler that fails the first load leaves neither the load nor a count behind: the next
// binding loads afresh.
struct RefusingHandler : DllHandler {
    void onLoad(BasicDllBase*) override {
        throw kmx::Win32Exception("refused", ERROR_ACCESS_DENIED, "", 0);
    }
};

TEST_F(BindableLibrary, AHandlerThatThrowsLeavesNoLoadBehind) {
    // The constructor throws, so C++ never runs the destructor of this object: the load has to be
    // undone before the exception leaves the constructor.
    EXPECT_THROW(BasicDll<RefusingHandler> refused(targetPath), kmx::Win32Exception);
    EXPECT_FALSE(loaded());
    // A count left over from the refused binding would make the next one skip its hook, and loads
    // would stay 0.
    CountingHandler handler;
    { CountedDll again(targetPath, handler); }
    EXPECT_EQ(1, *handler.loads);
    EXPECT_EQ(1, *handler.unloads);
    EXPECT_FALSE(loaded());
}

TEST_F(BindableLibrary, MissingLibraryOrFunctionRaiseWithTheName) {
    try {
        BasicDll<DllHandler> missing("kmx-no-such-library.dll");
        ADD_FAILURE() << "loaded a missing library";
    } catch (const kmx::Win32Exception& e) {
        EXPECT_EQ(126, e.getErrorCode());
        EXPECT_EQ("BasicDll<Handler>::init() Unable to load DLL=kmx-no-such-library.dll",
                  e.getMessage());
    }
    BasicDll<DllHandler> binding(targetPath);
    EXPECT_NE(nullptr, binding.getProcAddress("KmxBindTarget"));
    try {
        binding.getProcAddress("NoSuchFunction");
        ADD_FAILURE() << "found a missing function";
    } catch (const kmx::Win32Exception& e) {
        EXPECT_EQ(127, e.getErrorCode());
        EXPECT_EQ("BasicDll<Handler>::getProcAddress() Unable to get proc address=NoSuchFunction",
                  e.getMessage());
    }
    EXPECT_NE(nullptr, binding.getProcAddress("KmxBindTarget"));  // still valid
}

// A bare name is the system's library: bound from the system folder by its full path, never the
// copy beside the program that Windows' own search would find first.
TEST_F(BindableLibrary, ABareNameBindsTheSystemFoldersLibraryOnly) {
    // Shows that the copy can be found by its bare name, so the 126 below is not just a missing
    // file. It is freed again because Windows would match a bare name to a module already loaded.
    kmx::UniqueModule classic(::LoadLibraryA(kFileName));  // the classic search finds the copy
    ASSERT_TRUE(classic);
    classic.reset();
    try {
        BasicDll<DllHandler> planted(kFileName);
        ADD_FAILURE() << "bound the copy beside the program";
    } catch (const kmx::Win32Exception& e) {
        EXPECT_EQ(126, e.getErrorCode());
    }
    EXPECT_FALSE(loaded());

    char folder[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetSystemDirectoryA(folder, MAX_PATH));
    BasicDll<DllHandler> system("mpr.dll");
    char path[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetModuleFileNameA(system.getModule(), path, MAX_PATH));
    EXPECT_EQ(0, ::lstrcmpiA((std::string(folder) + "\\mpr.dll").c_str(), path)) << path;
    EXPECT_EQ("mpr.dll", system.getLibraryName());
}

TEST_F(BindableLibrary, ThousandsOfBindingsLeaveNoHandles) {
    // One binding before the first reading lets handles that are opened only once appear, so they
    // do not count as a leak.
    DWORD before = 0, after = 0;
    { BasicDll<DllHandler> warm(targetPath); }
    ::GetProcessHandleCount(::GetCurrentProcess(), &before);
    for (int i = 0; i < 2000; ++i) {
        BasicDll<DllHandler> outer(targetPath);
        BasicDll<DllHandler> inner(targetPath);
    }
    ::GetProcessHandleCount(::GetCurrentProcess(), &after);
    EXPECT_EQ(before, after);
    EXPECT_FALSE(loaded());
}

// The hook runs from the binding's destructor. Destructors are noexcept by default, so an
// exception that got out would end the process.
struct FailingUnload : DllHandler {
    void onUnload(BasicDllBase*) override { KMX_THROW(kmx::Win32Exception, "unload hook", 5); }
};

TEST(BasicDllTest, DestructorLogsWhatItCannotThrow) {
    kmxtest::expectChildPassed(kmxtest::runTestsInChild("BasicDllChild.*"));
}

TEST(BasicDllChild, FailureOnReleaseGoesToTheCriticalLog) {
    KMX_CHILD_ONLY();
    char windows[MAX_PATH];
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    // The first three characters are the drive root: "C:\windows" gives "C:\tmrf.log".
    const std::string log = std::string(windows, 3) + "tmrf.log";
    kmxtest::ScopedCopy copy(kmxtest::binDir() + "kmxbindtarget.dll",
                             kmxtest::binDir() + "kmxbindfail.dll");
    { BasicDll<FailingUnload> binding(copy.path()); }  // must not throw
    // Binary mode keeps the "\r\n" that the searched text ends with; text mode would turn it into
    // "\n" and the search would fail.
    std::ifstream in(log, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    EXPECT_NE(std::string::npos,
              all.str().find(" DebugData                 BasicDll<Handler>::~BasicDll(): Caught "
                             "exception on '" + copy.path() + "'\r\n"))
        << all.str();
}

}  // namespace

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

// A DLL of the build under a name of this test program's own.
class BindableLibrary : public ::testing::Test {
protected:
    BindableLibrary()
        : copy(kmxtest::binDir() + "kmxbindtarget.dll", kmxtest::binDir() + "kmxbindtest.dll") {}
    bool loaded() const { return ::GetModuleHandleA(kName) != nullptr; }
    static constexpr const char* kName = "kmxbindtest.dll";
    kmxtest::ScopedCopy copy;
};

TEST_F(BindableLibrary, BindingsShareOneLoad) {
    CountingHandler handler;
    {
        auto first = std::make_unique<CountedDll>(kName, handler);
        CountedDll second(kName, handler);
        EXPECT_EQ(1, *handler.loads);
        EXPECT_EQ(first->getModule(), second.getModule());
        first.reset();
        EXPECT_TRUE(loaded());
        EXPECT_EQ(0, *handler.unloads);
    }
    EXPECT_EQ(1, *handler.unloads);
    EXPECT_FALSE(loaded());
    { CountedDll again(kName, handler); }  // bind, unbind, bind: loaded again
    EXPECT_EQ(2, *handler.loads);
    EXPECT_EQ(2, *handler.unloads);
}

TEST_F(BindableLibrary, LibraryLoadedElsewhereStaysLoaded) {
    kmx::UniqueModule mine(::LoadLibraryA(kName));
    { BasicDll<DllHandler> binding(kName); }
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
    EXPECT_THROW(BasicDll<RefusingHandler> refused(kName), kmx::Win32Exception);
    EXPECT_FALSE(loaded());
    CountingHandler handler;
    { CountedDll again(kName, handler); }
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
    BasicDll<DllHandler> binding(kName);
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

TEST_F(BindableLibrary, ThousandsOfBindingsLeaveNoHandles) {
    DWORD before = 0, after = 0;
    { BasicDll<DllHandler> warm(kName); }
    ::GetProcessHandleCount(::GetCurrentProcess(), &before);
    for (int i = 0; i < 2000; ++i) {
        BasicDll<DllHandler> outer(kName);
        BasicDll<DllHandler> inner(kName);
    }
    ::GetProcessHandleCount(::GetCurrentProcess(), &after);
    EXPECT_EQ(before, after);
    EXPECT_FALSE(loaded());
}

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
    const std::string log = std::string(windows, 3) + "tmrf.log";
    kmxtest::ScopedCopy copy(kmxtest::binDir() + "kmxbindtarget.dll",
                             kmxtest::binDir() + "kmxbindfail.dll");
    { BasicDll<FailingUnload> binding("kmxbindfail.dll"); }  // must not throw
    std::ifstream in(log, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    EXPECT_NE(std::string::npos,
              all.str().find(" DebugData                 BasicDll<Handler>::~BasicDll(): Caught "
                             "exception on 'kmxbindfail.dll'\r\n"))
        << all.str();
}

}  // namespace

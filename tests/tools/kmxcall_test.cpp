// The call driver as its users run it.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "support/paths.h"

namespace {

kmxtest::ChildResult kmxcall(const std::string& arguments) {
    return kmxtest::runProcess("\"" + kmxtest::binDir() + "kmxcall.exe\" " + arguments);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(KmxcallTest, WithoutAnExportRunsInitializeAndUninitialize) {
    auto r = kmxcall("");
    EXPECT_EQ(0u, r.exitCode) << r.output;
    EXPECT_TRUE(contains(r.output, "Initialize -> 0 ERROR_SUCCESS: the operation succeeded\n"))
        << r.output;
    EXPECT_TRUE(contains(r.output, "Uninitialize -> 0 ERROR_SUCCESS")) << r.output;
}

TEST(KmxcallTest, BadCommandLinesGetUsageAndExitCodeTwo) {
    for (const char* args :
         {"NoSuchExport", "--size", "--size -1", "--size 12x", "--bogus", "Initialize a b"}) {
        auto r = kmxcall(args);
        EXPECT_EQ(2u, r.exitCode) << args << "\n" << r.output;
        EXPECT_TRUE(contains(r.output, "kmxcall")) << args << "\n" << r.output;
    }
}

TEST(KmxcallTest, MissingLibraryIsReportedNotCrashed) {
    auto r = kmxcall("--dll Z:\\no\\such\\library.dll");
    EXPECT_EQ(3u, r.exitCode);
    EXPECT_TRUE(contains(r.output, "cannot load")) << r.output;
}

TEST(KmxcallTest, ListShowsEveryExportAndWhetherTheLibraryHasIt) {
    auto r = kmxcall("--list");
    EXPECT_EQ(0u, r.exitCode);
    EXPECT_TRUE(contains(r.output, "Initialize")) << r.output;
    EXPECT_TRUE(contains(r.output, "SwitchAllPrintObjectPortsKmx")) << r.output;
}

// An export without parameters (the None shape) is called with none and has no output.
TEST(KmxcallTest, CallsAnExportWithoutParameters) {
    auto r = kmxcall("CreateP2PExceptions");
    EXPECT_EQ(0u, r.exitCode) << r.output;
    EXPECT_TRUE(contains(r.output, "CreateP2PExceptions -> 0 ERROR_SUCCESS")) << r.output;
    EXPECT_FALSE(contains(r.output, "length:")) << r.output;
}

}  // namespace

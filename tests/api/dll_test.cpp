// The shipped library itself, loaded as an installer loads it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "api/export_shapes.h"
#include "footprint.h"
#include "foundation/unique.h"
#include "support/export_directory.h"
#include "support/paths.h"

namespace {

using ExportFn = int(__cdecl*)();

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        library.reset(::LoadLibraryA(kmxtest::libraryPath().c_str()));
        ASSERT_TRUE(library) << kmxtest::libraryPath() << ": " << ::GetLastError();
    }
    ExportFn fn(const char* name) {
        return reinterpret_cast<ExportFn>(::GetProcAddress(library.get(), name));
    }
    template <class T>
    const T* at(DWORD rva) {
        return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(library.get()) + rva);
    }
    const IMAGE_DATA_DIRECTORY& directory(int index) {
        auto dos = at<IMAGE_DOS_HEADER>(0);
        auto nt = at<IMAGE_NT_HEADERS32>(dos->e_lfanew);
        EXPECT_EQ(IMAGE_FILE_MACHINE_I386, nt->FileHeader.Machine);
        return nt->OptionalHeader.DataDirectory[index];
    }
    kmx::UniqueModule library;
};

using kmx::ExportRow;
const auto& kExportTable = kmx::kExportRows;

// The export directory is exactly the table's rows: undecorated names, each at its own fixed
// ordinal, nothing else, and the names listed alphabetically.
TEST_F(LibraryTest, ExportDirectoryIsTheExportTable) {
    const auto directory = kmxtest::namedExports(library.get());
    std::vector<std::string> order;
    for (const kmxtest::DirectoryExport& entry : directory) order.push_back(entry.name);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "names out of order";
    for (const ExportRow& row : kExportTable)
        kmxtest::expectExportRow(library.get(), directory, row.name, row.ordinal);
    EXPECT_EQ(std::size(kExportTable), directory.size()) << "an export that is not in the table";
    EXPECT_EQ(20u, sizeof kExportTable / sizeof kExportTable[0]);
}

TEST_F(LibraryTest, ImportsOnlyWindowsSystemLibraries) {
    const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "advapi32.dll",
                                             "msvcrt.dll",   "ole32.dll",  "oleaut32.dll",
                                             "winspool.drv", "shell32.dll"};
    const auto& dir = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    for (auto d = at<IMAGE_IMPORT_DESCRIPTOR>(dir.VirtualAddress); d->Name; ++d) {
        std::string name = at<char>(d->Name);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_NE(system.end(), std::find(system.begin(), system.end(), name)) << name;
    }
}

TEST_F(LibraryTest, InitializeAndUninitializeAlwaysSucceed) {
    // Repeated, in any order, without a matching call.
    EXPECT_EQ(0, fn("Uninitialize")());
    EXPECT_EQ(0, fn("Initialize")());
    EXPECT_EQ(0, fn("Initialize")());
    EXPECT_EQ(0, fn("Uninitialize")());
    EXPECT_EQ(0, fn("Uninitialize")());
}

}  // namespace

namespace {

// Installers may load and free the library for every call, and the library loads and frees its
// client library several times per device call. A cycle that kept one TLS index would end the
// process after about a thousand cycles (Windows has 1088): every index must come back.
TEST(LoadCycleTest, LoadingAndFreeingLeavesNoTlsIndexOrHandleBehind) {
    for (const std::string& path :
         {kmxtest::libraryPath(), kmxtest::clientLibraryPath()}) {
        SCOPED_TRACE(path);
        const int tlsBefore = kmxtest::countFreeTlsSlots();
        DWORD handlesBefore = 0, handlesAfter = 0;
        ::GetProcessHandleCount(::GetCurrentProcess(), &handlesBefore);
        for (int i = 0; i < 50; ++i) {
            kmx::UniqueModule module(::LoadLibraryA(path.c_str()));
            ASSERT_TRUE(module) << "cycle " << i << ": " << ::GetLastError();
        }
        ::GetProcessHandleCount(::GetCurrentProcess(), &handlesAfter);
        EXPECT_EQ(tlsBefore, kmxtest::countFreeTlsSlots());
        EXPECT_EQ(handlesBefore, handlesAfter);
    }
}

}  // namespace

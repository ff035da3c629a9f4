/*
 * Checks the exception classes and the system text they build on: a caught or copied exception
 * keeps its code, and getErrorText() formats that code differently for each class, even through a
 * base reference or pointer.
 */
#include "foundation/exception.h"

#include <gtest/gtest.h>
#include <windows.h>

using kmx::Exception;
using kmx::systemErrorText;
using kmx::Win32Exception;
using kmx::WinSockException;

namespace {

TEST(ExceptionTest, CarriesMessageCodeAndSource) {
    Win32Exception e("RegistryKey64::deleteValue()", 2, "registry_key.cpp", 42);
    EXPECT_EQ(2, e.getErrorCode());
    EXPECT_EQ("RegistryKey64::deleteValue()", e.getMessage());
    EXPECT_EQ("registry_key.cpp", e.getSourceFile());
    EXPECT_EQ(42, e.getSourceLine());
    Exception copy = e;  // copies are plain values
    EXPECT_EQ(2, copy.getErrorCode());
}

TEST(ExceptionTest, ErrorTextOfEachKind) {
    // The expected texts come from the same function the exceptions are compared with, so the rows
    // hold in any system language.
    const std::string text5 = systemErrorText(5);
    const std::string text0 = systemErrorText(0);
    // Code 0 gives an empty text for Exception and Win32Exception, but WinSockException still
    // formats it.
    const struct {
        const Exception* e;
        std::string expected;
    } cases[] = {
        {new Exception("x", 87, "", 0), "87"},
        {new Exception("x", 0, "", 0), ""},
        {new Exception("x", -2147024891, "", 0), "-2147024891"},  // an HRESULT keeps its sign
        {new Win32Exception("x", 5, "", 0), "Win32(5) " + text5},
        {new Win32Exception("x", 0, "", 0), ""},
        {new WinSockException("x", 0, "", 0), "WINSOCK(0) " + text0},
        {new WinSockException("x", 5, "", 0), "WINSOCK(5) " + text5},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, so every row is still
        // deleted.
        EXPECT_EQ(cases[i].expected, cases[i].e->getErrorText()) << "row " << i;
        delete cases[i].e;
    }
}

TEST(ExceptionTest, CaughtAsBaseReportsOwnCode) {
    try {
        // The macro is given no file, yet the exception must name this one; the check searches for
        // the name because the compiler may supply a whole path.
        KMX_THROW(Win32Exception, "Mutex::acquire() WaitForSingleObject failed", 6);
    } catch (const Exception& e) {
        EXPECT_EQ(6, e.getErrorCode());
        EXPECT_NE(std::string::npos, e.getErrorText().find("Win32(6) "));
        EXPECT_NE(std::string::npos, e.getSourceFile().find("exception_test.cpp"));
    }
}

TEST(SystemErrorTextTest, OneLineWithoutLineBreaks) {
    const std::string text = systemErrorText(5);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(std::string::npos, text.find_first_of("\r\n"));
    EXPECT_EQ(0u, text.find("Access denied")) << text;  // Wine's English text
}

TEST(SystemErrorTextTest, UnknownCodeNamesTheFormatMessageError) {
    // No system text exists for this number; FormatMessageA leaves its own error behind.
    const std::string text = systemErrorText(0x2345678);
    // ASSERT stops here on another text, since substr below relies on the prefix and throws if the
    // text is shorter than it.
    ASSERT_EQ(0u, text.find("Error getting message:")) << text;
    const std::string number = text.substr(std::string("Error getting message:").size());
    EXPECT_EQ(std::to_string(ERROR_MR_MID_NOT_FOUND), number);
}

}  // namespace

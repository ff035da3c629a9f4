// Platform-free text of one custom action: what the author's data asks for and what the
// installer's log shows of a call.
#pragma once

#include <string>

namespace kmxmsi {

// The tag an author puts first in an action's data to let the installation go on when the
// export answers nonzero: <KMXIGNOREFAILURE>1</KMXIGNOREFAILURE>.
extern const char kIgnoreFailureTag[];

struct ActionInput {
    std::wstring params;     // the data without the bridge's own tag: what the export sees
    bool ignoreFailure = false;
};

// Splits the author's data, as the installer hands it over, into the export's parameters and
// the bridge's own tag. The tag counts only as the data's first element: later elements hold
// the values of properties, which whoever starts the installer may set, and a value must not
// turn a failure into success.
ActionInput parseActionInput(const std::wstring& data);

// `text` with every character the installer would format ([ ] { }) written as its escape, so
// that the log shows it as it is and no property is substituted into it. Wide, because in a
// multi-byte code page the second byte of a character may be one of those four.
std::wstring escapeForInstallerLog(const std::wstring& text);

// `text` with the value of every "PinNumber" element replaced by "(hidden)": the scanner PIN of
// the host-info record is the one secret an action's data or answer carries, and the
// installer's log is read by people who may not know it.
template <class Text>
Text withPinHidden(const Text& text);
extern template std::string withPinHidden(const std::string&);
extern template std::wstring withPinHidden(const std::wstring&);

// A signed number in decimal, wide: the C++ library's wide conversion formats through the C
// run-time's wide printf, which links a floating-point formatter of about 30 KB.
std::wstring decimalText(long value);

// Bytes as two lower-case hex digits each, for an export that answers bytes.
std::string hexOf(const std::string& bytes);

// Whether `exportName` reaches the product's client library (api/client_library_exports.h):
// only then may its 126 mean that this bridge carries none.
bool usesClientLibrary(const std::string& exportName);

// "<export> -> <code> <NAME>: <meaning>", as the call driver prints it; a code without a name of
// ours: "<export> -> <code>: <systemText>".
std::string callLine(const std::string& exportName, int code, const std::string& systemText);

}  // namespace kmxmsi

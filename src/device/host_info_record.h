// The text of the host-info record, apart from where it is kept: built from plain values, so it
// is the same wherever it is made.
#pragma once

#include <string>

namespace kmx {

constexpr char kDefaultPin[] = "6913";

// Every byte, then one terminating zero byte, as two lower-case hex digits each.
std::string hexEncode(const std::string& text);
// The record made on first use: <PcName>hex of the name's first 14 characters</PcName>
// <CodePage>..</CodePage><PinNumber>..</PinNumber>.
std::string defaultHostInfo(const std::string& computerName, unsigned codePage,
                            const std::string& pin);
// The PIN of new records: the "DefaultPinNumber" text of the Shared "Settings" key when it is
// exactly four decimal digits, else 6913.
bool isFourDigitPin(const std::string& pin);

// The parameters of a set: the record to store (the parameters without their PORTNAME element)
// and the port named, empty when there is none; false when the record would lack one of PcName,
// PinNumber and CodePage or hold one of them more than once, or when it is not plain tagged text
// (isPlainTaggedText: a '<' or '>' inside a value, an element left open), which every reader of
// the record would read differently.
bool splitHostInfoParams(const std::string& params, std::string& record, std::string& port);

}  // namespace kmx

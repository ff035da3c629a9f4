/*
 * Decides what a call on the double answers and writes it to the journal. Nothing is remembered in
 * memory: the settings are read from the environment at each call, and the number of earlier calls
 * comes from reading the journal again. Counting therefore starts afresh with a new journal file.
 */
#include "recorder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "journal.h"

namespace fwdouble {

namespace {

const char kJournalVariable[] = "KMX_FWDOUBLE_JOURNAL";

std::string environment(const char* name) {
    char value[4096] = {};
    const DWORD n = ::GetEnvironmentVariableA(name, value, sizeof value);
    // On success n leaves out the terminator; for a value that does not fit it is the size needed.
    // A value that is too long thus counts as unset and is not cut short.
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// How often `call` has been journaled so far.
int journaledCount(const std::string& call) {
    std::ifstream journal(environment(kJournalVariable));
    int count = 0;
    // The name must be followed by the line's end, "(" or a space, so a longer name that merely
    // begins with it is not counted.
    for (std::string line; std::getline(journal, line);)
        if (line.compare(0, call.size(), call) == 0 &&
            (line.size() == call.size() || line[call.size()] == '(' || line[call.size()] == ' '))
            ++count;
    return count;
}

// The configured answer for the next `call`.
HRESULT configuredAnswer(const std::string& call) {
    std::istringstream rules(environment("KMX_FWDOUBLE_FAIL"));
    for (std::string rule; std::getline(rules, rule, ';');) {
        const std::size_t equals = rule.find('=');
        if (equals == std::string::npos) continue;
        std::string name = rule.substr(0, equals);
        int only = 0;
        const std::size_t hash = name.find('#');
        if (hash != std::string::npos) {
            only = std::atoi(name.c_str() + hash + 1);
            name.resize(hash);
        }
        if (name != call) continue;
        // The current call is not in the journal yet, hence the + 1: for "#2" with one earlier
        // line, 1 + 1 matches. Otherwise the search goes on, so a later rule can still apply.
        if (only != 0 && journaledCount(call) + 1 != only) continue;
        // Base 0 accepts 0x80070005 as well as decimal.
        return static_cast<HRESULT>(std::strtoul(rule.c_str() + equals + 1, nullptr, 0));
    }
    return S_OK;
}

}  // namespace

// Called from COM methods: nothing may escape.
HRESULT recordCall(const std::string& call, const std::string& arguments,
                   HRESULT refusal) noexcept {
    try {
        // Must come before the line is appended, or the call would count itself.
        const HRESULT configured = configuredAnswer(call);
        const HRESULT answer = configured != S_OK ? configured : refusal;
        std::string line = arguments.empty() ? call : call + "(" + arguments + ")";
        if (answer != S_OK) line += " -> " + hex(static_cast<unsigned long>(answer));
        kmxsim::appendJournalLine(kJournalVariable, line);
        return answer;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void recordEvent(const std::string& line) noexcept {
    try {
        kmxsim::appendJournalLine(kJournalVariable, line);
    } catch (...) {
    }
}

std::string text(BSTR value) {
    if (!value) return "(null)";
    std::string narrow = "\"";
    // Stops at the first zero unit, even if the BSTR is longer.
    for (const wchar_t* p = value; *p; ++p) {
        if (*p < 0x100) {
            narrow += static_cast<char>(*p);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(*p));
            narrow += escaped;
        }
    }
    return narrow + "\"";
}

std::string text(VARIANT_BOOL value) {
    return value == VARIANT_TRUE ? "VARIANT_TRUE" : value == VARIANT_FALSE ? "VARIANT_FALSE" : "?";
}

std::string hex(unsigned long value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "0x%08lX", value);
    return digits;
}

}  // namespace fwdouble

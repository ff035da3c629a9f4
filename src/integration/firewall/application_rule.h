// Programs let through the firewall by the rule-based interface (Windows Vista and later): one
// allow rule for all profiles per program and name, made on the calling thread. A rule is this
// library's own only when it has the shape the library makes: inbound, allow, any protocol, no
// group, the program's path (compared ignoring case) and, for adding, the display name. No other
// rule is ever changed or removed.
#pragma once

namespace kmx {

// Makes sure exactly one rule of this library's own shape named `displayName` for the program
// `imagePath` stands: an existing one is kept (only its enabled state and description are given
// again; its action, profiles and everything else stay as they are) and further ones of that
// shape are removed; without one a rule is added. 0 when it stands; 31 when COM cannot be used
// on this thread or a step failed (the policy, its rules, its current profile types, looking
// through the rules, a new rule, or adding it). A refused name, program, action or enabled state,
// or a refused removal of a surplus copy, answers its own code (low 16 bits of its HRESULT) and
// nothing is added; a refused description, local ports, group, interface types or profiles only
// restate what the rule already is, and are written to the critical log. The calling thread joins
// the single-threaded apartment for the call and leaves it again; a thread already in the
// multithreaded apartment works there and stays in it.
int addApplicationRule(const wchar_t* imagePath, const wchar_t* displayName, bool enabled);

// Removes every rule of this library's own shape for `imagePath`, whatever its name. A clean-up:
// 0 also when there is none, or when COM, the policy or its rules cannot be reached or read
// (nothing is changed then). A refused removal of such a rule answers its code; 14 when the path
// cannot be made into a BSTR.
int removeApplicationRules(const wchar_t* imagePath);

}  // namespace kmx

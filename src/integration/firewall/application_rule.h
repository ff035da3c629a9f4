// Programs let through the firewall by the rule-based interface (Windows Vista and later): one
// allow rule for all profiles per program and name, made on the calling thread.
#pragma once

namespace kmx {

// Makes sure exactly one rule named `displayName` for the program `imagePath` stands, in the
// wanted state: an existing one (the program's path compared as Windows compares paths) is
// brought to it and any further ones of that name and program are removed; without one a rule
// is added. 0 when it stands; 31 when COM cannot be used on this thread or a step failed (the
// policy, its rules, its current profile types, the rules' enumeration, a new rule, or adding
// it); a refused property or removal answers its own code (low 16 bits of its HRESULT) and
// nothing is added. The calling thread joins the single-threaded apartment for the call and
// leaves it again; a thread already in the multithreaded apartment works there and stays in it.
int addApplicationRule(const wchar_t* imagePath, const wchar_t* displayName, bool enabled);

// Removes every rule whose program is `imagePath`, whatever its name; 0 also when there is none.
// Failures answer as above.
int removeApplicationRules(const wchar_t* imagePath);

}  // namespace kmx

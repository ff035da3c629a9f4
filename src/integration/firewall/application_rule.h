// A program let through the firewall by the rule-based interface (Windows Vista and later): one
// allow rule for all profiles, made on the calling thread.
#pragma once

namespace kmx {

// 0 when the rule was added; 31 when COM cannot be used on this thread or a step failed (the
// policy, its rules, its current profile types, a new rule, or adding it). The calling thread
// joins the single-threaded apartment for the call and leaves it again; a thread already in the
// multithreaded apartment makes the rule there and stays in it.
int addApplicationRule(const wchar_t* imagePath, const wchar_t* displayName, bool enabled);

}  // namespace kmx

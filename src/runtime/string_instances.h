// Forced into every C++ object of the shipped build (cmake/release_binaries.cmake).
//
// In C++17 the standard library's headers declare its own instances of std::string and
// std::wstring as external: every use of a string member then calls the copy in the run-time's
// archive, and the linker takes that archive member whole, about 33 KB for each of the two
// classes. Dead-code removal cannot thin it: the PE linker keeps every .eh_frame section, and a
// member's .eh_frame refers to each of its functions. Without the declaration each object holds
// the string members it calls itself, as inline functions, and the archive's instances are
// linked only where something else of the run-time needs them. The classes and their behaviour
// are the same; only where their code is compiled changes. The run-time's headers read this
// switch with the value -1 as "no external string instances, every other one as before" (what
// they do themselves under their assertions mode); it is set once their configuration header
// has defined it.
#pragma once

#include <bits/c++config.h>

#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1

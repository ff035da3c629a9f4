// How the C++ standard library reports a failure inside the library and the bridge.
//
// The run-time's own reporting functions (std::__throw_length_error and its neighbours, one
// archive member) construct std::length_error and its siblings, whose classes carry a
// reference-counted string of their own: linking them takes that whole second string
// implementation and a random-number device along, about 47 KB of every binary. Neither the
// library nor the bridge tells these failures apart: every one of them reaches a catch-all that
// answers ERROR_INTERNAL_ERROR, and memory exhaustion its own ERROR_NOT_ENOUGH_MEMORY. So these
// definitions take the run-time's place, and its member is never linked: memory exhaustion still
// throws std::bad_alloc, everything else a failure of this one kind, which only a catch-all
// catches, as before.
#include <new>

namespace kmx::runtime {
namespace {

struct StandardLibraryFailure {};

}  // namespace
}  // namespace kmx::runtime

namespace std {

[[noreturn]] void __throw_bad_alloc() {
    throw std::bad_alloc();
}
[[noreturn]] void __throw_bad_array_new_length() {
    throw std::bad_array_new_length();
}
[[noreturn]] void __throw_logic_error(const char*) {
    throw kmx::runtime::StandardLibraryFailure();
}
[[noreturn]] void __throw_length_error(const char*) {
    throw kmx::runtime::StandardLibraryFailure();
}
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) {
    throw kmx::runtime::StandardLibraryFailure();
}
[[noreturn]] void __throw_bad_function_call() {
    throw kmx::runtime::StandardLibraryFailure();
}

}  // namespace std

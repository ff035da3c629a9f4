/* A minimal library for binding tests: loaded and freed thousands of times, so it carries no
   run-time state of its own. */
#include <windows.h>

__declspec(dllexport) int KmxBindTarget(void) { return 42; }

/* A stand-in for the library that cannot start: its Initialize answers 1359, as the library's
 * does when its start-up fails. What a plugin carrying it answers shows how a failed start
 * reaches the script. */
#include <windows.h>

__declspec(dllexport) int __cdecl Initialize(void) { return ERROR_INTERNAL_ERROR; }

__declspec(dllexport) int __cdecl Uninitialize(void) { return ERROR_SUCCESS; }

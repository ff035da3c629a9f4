// The interface between an NSIS installer and a plugin, declared from its public description:
// every plugin function is a cdecl export taking the parent window, the installer's string size
// (its NSIS_MAX_STRLEN, in characters), its variables, the top of its string stack and a block of
// extra parameters. Strings are TCHAR: wide in the x86-unicode flavour (built with UNICODE),
// 8-bit in the x86-ansi one.
#pragma once

#include <windows.h>

namespace kmxnsis {

using ScriptChar = TCHAR;

// One entry of the installer's string stack: allocated with GlobalAlloc, sizeof(StackEntry) plus
// string size characters; whoever pops an entry frees it.
struct StackEntry {
    StackEntry* next;
    ScriptChar text[1];
};

// The installer's state flags; only the error flag is used here. The fields before it are fixed
// by the interface, so they are declared to keep it in place.
struct ExecFlags {
    int autoClose;
    int allUserVar;
    int execError;  // the script's error flag (IfErrors, ${Errors})
    int abort;
    int execReboot;
    int rebootCalled;
    int obsoleteInstType;
    int pluginApiVersion;  // 0xMMMMmmmm from NSIS 2.42 on
};

// Messages of the plugin callback. Unload is the last one a plugin gets, on every way the
// installer or uninstaller ends.
enum PluginMessage { kPluginUnload = 0, kPluginGuiUnload = 1 };
using PluginCallback = UINT_PTR(__cdecl*)(PluginMessage message);

struct ExtraParameters {
    ExecFlags* execFlags;
    int(__stdcall* executeCodeSegment)(int position, HWND progress);
    void(__stdcall* validateFilename)(ScriptChar* name);
    // 0 registered, 1 registered already, negative: not supported. A plugin with a callback
    // stays loaded until the installer ends.
    int(__stdcall* registerPluginCallback)(HMODULE plugin, PluginCallback callback);
};

constexpr int kPluginApiVersion1 = 0x00010000;

}  // namespace kmxnsis

// A plugin function: `name` is the command's name after "Kmx::".
#define KMXNSIS_FUNCTION(name)                                                           \
    extern "C" void __cdecl name(HWND parent, int stringSize, TCHAR* variables,          \
                                 kmxnsis::StackEntry** stackTop,                         \
                                 kmxnsis::ExtraParameters* extra)

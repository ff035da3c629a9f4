// The library as every call of one installer (or uninstaller) shares it. The plugin carries the
// library as a resource; the first call writes it under its own file name into the plugin's
// folder (the installer's $PLUGINSDIR, where the author's client library lies too), loads it by
// that full path and initialises it. The installer's unload message ends the session: the
// library is uninitialised, freed and its file deleted, before the installer removes the folder,
// whichever way the installer ends.
#pragma once

#include "plugin_abi.h"

#include "foundation/unique.h"

#include <string>

namespace kmxnsis {

class LibrarySession {
public:
    // 0 with the library loaded and initialised, or the Windows error that kept it from being so:
    // writing it (80 when a file of its name is there already, which stays as it is), loading
    // or binding it, or 1114 (ERROR_DLL_INIT_FAILED) when Initialize answers anything but 0.
    // Then nothing of the plugin's stays loaded or written, and the next call tries again.
    DWORD open(ExtraParameters* extra);
    // The export's address in the open library; null when it lacks it.
    FARPROC find(const char* exportName) const;
    // Uninitialize, free, delete the written file. Nothing when the session is not open.
    void close();
    // True when the installer could not be asked for its unload message (an installer older
    // than the plugin interface's callbacks): then every call closes the session itself.
    bool closesAfterEachCall() const { return !callbackRegistered_; }

private:
    void registerCallback(ExtraParameters* extra);

    kmx::UniqueModule library_;
    std::basic_string<TCHAR> path_;
    bool callbackRegistered_ = false;
};

// The one session of this plugin.
LibrarySession& librarySession();

}  // namespace kmxnsis

#include "library_session.h"

#include "api/export_shapes.h"
#include "foundation/proc_address.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace kmxnsis {

namespace {

using Path = std::basic_string<TCHAR>;

HMODULE pluginModule() {
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

// The plugin's own folder, with its trailing backslash; empty when the system cannot tell.
Path pluginFolder() {
    TCHAR buffer[MAX_PATH + 1] = {};
    const DWORD n = ::GetModuleFileName(pluginModule(), buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return Path();
    Path path(buffer, n);
    const std::size_t slash = path.rfind(TEXT('\\'));
    return slash == Path::npos ? Path() : path.substr(0, slash + 1);
}

// Writes the library the plugin carries to `path` as a new file; 0 or the Windows error. A file
// already there under the library's name is not the plugin's: it is neither taken over nor
// removed (80, ERROR_FILE_EXISTS). A file made here but not filled whole is deleted again.
DWORD writeLibrary(const Path& path) {
    const HRSRC found = ::FindResource(pluginModule(), TEXT("KMXLIBRARY"), RT_RCDATA);
    const HGLOBAL loaded = found ? ::LoadResource(pluginModule(), found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    const DWORD size = found ? ::SizeofResource(pluginModule(), found) : 0;
    if (!bytes || size == 0) return ERROR_RESOURCE_DATA_NOT_FOUND;
    kmx::UniqueFile file(::CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return ::GetLastError();
    DWORD written = 0;
    DWORD error = 0;
    if (!::WriteFile(file.get(), bytes, size, &written, nullptr))
        error = ::GetLastError();
    else if (written != size)
        error = ERROR_WRITE_FAULT;
    file.reset();
    if (error != 0) ::DeleteFile(path.c_str());
    return error;
}

UINT_PTR __cdecl onPluginMessage(PluginMessage message) {
    // Called by the installer: nothing may escape.
    try {
        if (message == kPluginUnload) librarySession().close();
    } catch (...) {
    }
    return 0;
}

}  // namespace

LibrarySession& librarySession() {
    static LibrarySession session;
    return session;
}

void LibrarySession::registerCallback(ExtraParameters* extra) {
    if (callbackRegistered_) return;
    if (!extra || !extra->execFlags || !extra->registerPluginCallback ||
        extra->execFlags->pluginApiVersion < kPluginApiVersion1)
        return;
    const int answer = extra->registerPluginCallback(pluginModule(), &onPluginMessage);
    callbackRegistered_ = answer == 0 || answer == 1;
}

DWORD LibrarySession::open(ExtraParameters* extra) {
    registerCallback(extra);
    if (library_) return 0;
    const Path folder = pluginFolder();
    if (folder.empty()) return ERROR_MOD_NOT_FOUND;
    path_ = folder + TEXT(KMXNSIS_LIBRARY_FILE);
    if (const DWORD error = writeLibrary(path_)) return error;
    // By full path; the library's own imports are looked up beside it, not along the
    // installer's search path.
    library_.reset(::LoadLibraryEx(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!library_) {
        const DWORD error = ::GetLastError();
        ::DeleteFile(path_.c_str());
        return error != 0 ? error : ERROR_MOD_NOT_FOUND;
    }
    const auto initialize = kmx::findProc<kmx::NoArgsExport>(library_.get(), "Initialize");
    if (!initialize || !find("Uninitialize")) {
        library_.reset();
        ::DeleteFile(path_.c_str());
        return ERROR_PROC_NOT_FOUND;
    }
    // Whatever Initialize answers, the script hears that the library failed to start: its
    // own codes are the exports' vocabulary, not the plugin's.
    if (initialize() != 0) {
        library_.reset();
        ::DeleteFile(path_.c_str());
        return ERROR_DLL_INIT_FAILED;
    }
    return 0;
}

FARPROC LibrarySession::find(const char* exportName) const {
    return library_ ? ::GetProcAddress(library_.get(), exportName) : nullptr;
}

void LibrarySession::close() {
    if (!library_) return;
    if (const auto uninitialize = kmx::findProc<kmx::NoArgsExport>(library_.get(), "Uninitialize"))
        uninitialize();
    library_.reset();
    ::DeleteFile(path_.c_str());
}

}  // namespace kmxnsis

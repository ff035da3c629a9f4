// kmxmsi-bind BRIDGE CLIENT OUT: writes a copy of the bridge that carries the product's
// device-communication client library. The bridge writes it beside the library for each action,
// where the library looks for it.
#include "resource_names.h"

#include "foundation/unique.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

int fail(const char* what, const char* path, DWORD error) {
    std::fprintf(stderr, "kmxmsi-bind: %s %s: Windows error %lu\n", what, path,
                 static_cast<unsigned long>(error));
    return 1;
}

bool readWhole(const char* path, std::vector<char>& bytes) {
    kmx::UniqueFile in(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in) return false;
    const DWORD size = ::GetFileSize(in.get(), nullptr);
    if (size == INVALID_FILE_SIZE) return false;
    bytes.resize(size);
    DWORD read = 0;
    return ::ReadFile(in.get(), bytes.data(), size, &read, nullptr) && read == size;
}

// A resource update handle, committed only when every update succeeded.
class ResourceUpdate {
public:
    explicit ResourceUpdate(const char* path) : handle_(::BeginUpdateResourceA(path, FALSE)) {}
    ResourceUpdate(const ResourceUpdate&) = delete;
    ResourceUpdate& operator=(const ResourceUpdate&) = delete;
    ~ResourceUpdate() {
        if (!handle_) return;
        const DWORD saved = ::GetLastError();  // the failure's, for its message
        ::EndUpdateResourceA(handle_, TRUE);   // discards
        ::SetLastError(saved);
    }
    HANDLE get() const { return handle_; }
    bool commit() {
        const HANDLE h = handle_;
        handle_ = nullptr;
        return ::EndUpdateResourceA(h, FALSE) != 0;
    }

private:
    HANDLE handle_;
};

// Adds `bytes` to the library `path` as the client library's resource. False, with what failed
// and the thread's last error, when it cannot; the file is then as it was.
bool addClientLibrary(const char* path, std::vector<char>& bytes, const char*& failed) {
    ResourceUpdate update(path);
    if (!update.get()) {
        failed = "cannot update";
        return false;
    }
    if (!::UpdateResourceA(update.get(), RT_RCDATA, KMXMSI_CLIENT_RESOURCE,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), bytes.data(),
                           static_cast<DWORD>(bytes.size()))) {
        failed = "cannot add the client library to";
        return false;
    }
    if (!update.commit()) {
        failed = "cannot write";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kmxmsi-bind BRIDGE CLIENT_LIBRARY OUT\n"
                             "  writes OUT, a copy of BRIDGE that carries CLIENT_LIBRARY\n");
        return 2;
    }
    const char* bridge = argv[1];
    const char* client = argv[2];
    const char* out = argv[3];
    std::vector<char> bytes;
    if (!readWhole(client, bytes)) return fail("cannot read", client, ::GetLastError());
    if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z')
        return fail("not a Windows library:", client, ERROR_BAD_EXE_FORMAT);
    if (!::CopyFileA(bridge, out, FALSE)) return fail("cannot copy the bridge to", out, ::GetLastError());
    const char* failed = nullptr;
    if (!addClientLibrary(out, bytes, failed)) {
        // A copy without the client library would answer 126 wherever it is shipped: it goes.
        const DWORD error = ::GetLastError();
        ::DeleteFileA(out);
        return fail(failed, out, error);
    }
    std::printf("%s: the bridge with the client library %s\n", out, client);
    return 0;
}

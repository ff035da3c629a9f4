// The OS-kind table: which release a platform and version numbers name.
#include <fuzzer/FuzzedDataProvider.h>

#include <utility>

#include "foundation/os_kind.h"
#include "fuzz_check.h"

namespace {

using kmx::OsKind;
using kmx::OsPlatform;

constexpr OsPlatform kPlatforms[] = {OsPlatform::Other, OsPlatform::Windows9x, OsPlatform::Nt};

// The version numbers of each named release, by kind.
const std::pair<std::uint32_t, std::uint32_t> kNumbers[] = {
    {0, 0}, {4, 0}, {4, 10}, {4, 90}, {4, 0}, {5, 0}, {5, 1}, {5, 2}, {6, 0}, {6, 1},
};

void checkKind(OsPlatform platform, std::uint32_t major, std::uint32_t minor) {
    const OsKind kind = kmx::osKindOf(platform, major, minor);
    KMX_FUZZ_CHECK(kind <= kmx::OsWin7);
    if (kind != kmx::OsOther) KMX_FUZZ_CHECK(kNumbers[kind] == std::make_pair(major, minor));
    if (kind == kmx::OsWin95) KMX_FUZZ_CHECK(platform == OsPlatform::Windows9x);
    if (kind == kmx::OsWinNT4) KMX_FUZZ_CHECK(platform == OsPlatform::Nt);

    // The family decides only between 95 and NT 4.0.
    if (major == 4 && minor == 0) {
        KMX_FUZZ_CHECK(kind == (platform == OsPlatform::Windows9x ? kmx::OsWin95
                                : platform == OsPlatform::Nt      ? kmx::OsWinNT4
                                                                  : kmx::OsOther));
        return;
    }
    for (OsPlatform other : kPlatforms) KMX_FUZZ_CHECK(kmx::osKindOf(other, major, minor) == kind);
}

bool nineXRelease(OsKind kind) {
    return kind == kmx::OsWin95 || kind == kmx::OsWin98 || kind == kmx::OsWinMe;
}

// Named releases keep the order of their numbers; 98 and Me numbers on an NT record are named
// as the 9x releases, which stand before NT 4.0 whatever their numbers.
void checkOrder(OsPlatform platform, std::uint32_t major, std::uint32_t minor,
                std::uint32_t otherMajor, std::uint32_t otherMinor) {
    const OsKind a = kmx::osKindOf(platform, major, minor);
    const OsKind b = kmx::osKindOf(platform, otherMajor, otherMinor);
    if (a == kmx::OsOther || b == kmx::OsOther) return;
    if (platform == OsPlatform::Nt && (nineXRelease(a) || nineXRelease(b))) return;
    KMX_FUZZ_CHECK((a < b) ==
                   (std::make_pair(major, minor) < std::make_pair(otherMajor, otherMinor)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const OsPlatform platform = input.PickValueInArray(kPlatforms);
    // Small numbers most of the time: that is where the releases are.
    const auto number = [&] {
        return input.ConsumeBool() ? input.ConsumeIntegralInRange<std::uint32_t>(0, 100)
                                   : input.ConsumeIntegral<std::uint32_t>();
    };
    const std::uint32_t major = number(), minor = number();
    const std::uint32_t otherMajor = number(), otherMinor = number();
    checkKind(platform, major, minor);
    checkOrder(platform, major, minor, otherMajor, otherMinor);
    return 0;
}

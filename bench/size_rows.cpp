// The size rows: each shipped binary's bytes, read from the built file beside the benchmark,
// against the floor and the limit of its row in cmake/shipped_sizes.cmake (generated into
// shipped_sizes.inc).
#include "size_rows.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "support/paths.h"

namespace kmxbench {

namespace {

struct SizeRow {
    const char* name;
    const char* file;
    const char* limit;
    const char* floor;
};

const SizeRow kSizeRows[] = {
#include "shipped_sizes.inc"
};

// The bytes of a file, or -1 when it is not there.
long long fileBytes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A number of bytes, or a row's name, '+' and a number of bytes.
long long bytesOf(const std::string& expression, const std::map<std::string, long long>& sizes) {
    const std::size_t plus = expression.find('+');
    if (plus == std::string::npos) return std::atoll(expression.c_str());
    const auto base = sizes.find(expression.substr(0, plus));
    if (base == sizes.end()) return -1;
    return base->second + std::atoll(expression.c_str() + plus + 1);
}

}  // namespace

void printSizeRows() {
    std::printf("\n%-60s %12s %12s %6s %12s\n", "size row", "bytes", "floor", "ratio", "limit");
    std::map<std::string, long long> sizes;
    for (const SizeRow& row : kSizeRows) {
        const long long bytes = fileBytes(kmxtest::binDir() + row.file);
        const std::string label = std::string(row.name) + " (" + row.file + ")";
        if (bytes < 0) {
            std::printf("%-60s %12s\n", label.c_str(), "not built");
            continue;
        }
        sizes[row.name] = bytes;
        const long long floor = bytesOf(row.floor, sizes);
        const long long limit = bytesOf(row.limit, sizes);
        std::printf("%-60s %12lld %12lld %6.2f %12lld\n", label.c_str(), bytes, floor,
                    floor > 0 ? static_cast<double>(bytes) / static_cast<double>(floor) : 0.0,
                    limit);
    }
}

}  // namespace kmxbench

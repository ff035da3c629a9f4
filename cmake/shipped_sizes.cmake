# What the shipped binaries may weigh, one row each: "name|file|limit|floor".
#   limit  the most the size check (tests/release) allows, in bytes
#   floor  what this much code needs at the least, which the benchmark prints each size against
# A limit or floor is a number of bytes, or another row's name plus a number of bytes.
# A new shipped binary is one more row.
set(KMX_SIZE_ROWS
  # The library: about 170 KB of its own code, the unwinder and the C run-time.
  "library|${KMX_DLL_NAME}.dll|300000|250000"
  # The bridge carries the library as a resource; its own code is a few KB. Its limit is not yet
  # the goal of library+65536: of the 119 KB it adds, the C++ string code is 33 KB, the unwinder
  # 24 KB and the rest of the C and C++ run-time about 30 KB, all of which its sources use.
  "bridge|kmxmsi.dll|library+122880|library+8192"
)

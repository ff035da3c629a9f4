# What the shipped binaries may weigh, one row each: "name|file|limit|floor".
#   file   the binary's path below the folder of the shipped binaries
#   limit  the most the size check (tests/release) allows, in bytes
#   floor  what this much code needs at the least, which the benchmark prints each size against
# A limit or floor is a number of bytes, or another row's name plus a number of bytes.
# A new shipped binary is one more row.
#
# The hosts below carry the library as a resource, so each is the library plus what it adds. A
# C++ DLL of one function that throws and catches, linked as these are (static run-time, the
# terse standard failures, the module's own thread-local storage), is already about 57 KB: the
# unwinder 24 KB, the run-time's exception support 11 KB, the C run-time's start-up 8 KB, import,
# export and relocation tables and section padding the rest. That is each host's floor. The goal
# of library+65536 leaves 8 KB for a host's own code; the bridge's is about 45 KB, each plugin's
# about 30 KB (the log line, the private folder, the code table's texts, the string code they
# compile), so their limits are what they weigh, rounded up to the next 4 KB, and 4 KB more
# for small changes.
set(KMX_SIZE_ROWS
  # The library: about 170 KB of its own code, the unwinder and the C run-time.
  "library|${KMX_DLL_NAME}.dll|300000|250000"
  "bridge|kmxmsi.dll|library+110592|library+57344"
  "plugin unicode|nsis/x86-unicode/Kmx.dll|library+98304|library+57344"
  "plugin ansi|nsis/x86-ansi/Kmx.dll|library+90112|library+57344"
)

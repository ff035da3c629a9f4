# What ships is built with the win32 thread model: the posix model links winpthreads, which takes
# a TLS index every time the library is loaded and never gives it back, so a process that loads
# and frees the library about a thousand times runs out of TLS indexes and aborts. The library
# uses Windows' own threads and locks and needs nothing from winpthreads. What the win32 model's
# run-time still keeps per module is released when a DLL is freed (src/runtime/module_runtime.h).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)

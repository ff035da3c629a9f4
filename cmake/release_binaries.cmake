# Release binaries for the shipped (nested) build. Installer authors pay for every byte: an NSIS
# installer compresses our DLL, an MSI stores its Binary table uncompressed. So every binary this
# build makes, whichever directory adds it:
#   - is compiled for size, each function and each datum in a section of its own, and linked
#     with the sections nothing refers to removed;
#   - has no verbose terminate handler (below), and so no C++ name demangler;
#   - is stripped of its symbols as the last step of its link. The unstripped file, with its
#     symbols, stays in KMX_SYMBOLS_DIR (build/shipped/symbols), at the same place below it as the
#     stripped one below the output folder (symbols/nsis/x86-unicode/Kmx.dll), for debugging.
# Included by the top-level CMakeLists.txt before any target of the shipped build exists.

set(KMX_SYMBOLS_DIR ${CMAKE_BINARY_DIR}/symbols CACHE PATH
  "Where the unstripped copies of the shipped binaries stay")

# Appended after the build type's own flags, so -Os wins over Release's -O3 whatever the type.
add_compile_options(-Os -ffunction-sections -fdata-sections)
# The string classes compiled into each object that uses them, not linked whole from the
# run-time's archive (see the header).
add_compile_options(
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/src/runtime/string_instances.h>")
add_link_options(-Wl,--gc-sections)
# The run-time's default terminate handler prints the type of the exception in flight, and for
# that links the whole C++ name demangler (about 46 KB) into every binary; std::set_terminate
# refers to it too, so no handler of our own keeps it out. Defining its symbol as abort at link
# time does: the handler's archive member is never linked, and a terminate ends the process at
# once, as the verbose handler does after its message. Nothing of the library or the bridge lets
# an exception reach terminate (the exports and the entry points catch everything); a tool that
# meets one (no memory left) ends as before, only without the message. Only C++ links: a C
# binary has no such handler, and one linked without the C run-time (-nostdlib) has no abort.
add_link_options(
  "$<$<LINK_LANGUAGE:CXX>:LINKER:--defsym,__ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort>")

# Every link of an executable or a DLL ends by keeping the linked file in KMX_SYMBOLS_DIR, at
# its place below KMX_OUTPUT_DIR (cmake/keep_symbols.cmake), and stripping the one in place: the
# link rules are inherited by every directory below this one.
file(MAKE_DIRECTORY ${KMX_SYMBOLS_DIR})
foreach(rule CMAKE_C_LINK_EXECUTABLE CMAKE_CXX_LINK_EXECUTABLE CMAKE_C_CREATE_SHARED_LIBRARY
    CMAKE_CXX_CREATE_SHARED_LIBRARY CMAKE_C_CREATE_SHARED_MODULE CMAKE_CXX_CREATE_SHARED_MODULE)
  list(APPEND ${rule} "${CMAKE_COMMAND} -DFILE=<TARGET> -DOUTPUT=${KMX_OUTPUT_DIR} \
-DSYMBOLS=${KMX_SYMBOLS_DIR} -DSTRIP=${CMAKE_STRIP} -P ${PROJECT_SOURCE_DIR}/cmake/keep_symbols.cmake")
endforeach()

# The binaries whose code catches the standard library's failures only with a catch-all (the
# library and the bridge) link src/runtime/standard_failures.cpp, which keeps the run-time's
# reporting functions, and the second string implementation they pull in, out. The simulator
# reads the standard exceptions' texts (its scenario's faults) and keeps the run-time's own, and
# so does every other binary, whose size no installer pays. A binary of the same kind, such as
# an installer plugin, adds its target here.
set(KMX_TERSE_FAILURE_TARGETS kmx kmxmsi kmxnsis-x86-unicode kmxnsis-x86-ansi)

# Every target of a directory and of the directories below it.
function(_kmx_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kmx_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Run once every directory of the shipped build has added its targets (deferred to the end of
# the top-level directory): the standard failures where they are wanted, and the step that prints
# the binaries' sizes.
function(kmx_release_binaries)
  _kmx_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(binaries "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    list(APPEND binaries ${target})
    if(target IN_LIST KMX_TERSE_FAILURE_TARGETS)
      target_link_libraries(${target} PRIVATE kmxstdfailures)
    endif()
  endforeach()

  # The sizes, on stderr (scripts/build shows only its progress from stdout), each time a
  # binary changed; tests/release checks them against their limits.
  set(files "")
  foreach(target IN LISTS binaries)
    list(APPEND files $<TARGET_FILE:${target}>)
  endforeach()
  list(JOIN files "|" files)
  set(stamp ${CMAKE_BINARY_DIR}/shipped-sizes.txt)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" -DOUT=${stamp} -DSYMBOLS=${KMX_SYMBOLS_DIR}
      -DOUTPUT=${KMX_OUTPUT_DIR}
      -P ${PROJECT_SOURCE_DIR}/cmake/print_sizes.cmake
    DEPENDS ${binaries} ${PROJECT_SOURCE_DIR}/cmake/print_sizes.cmake
    VERBATIM)
  add_custom_target(kmx_sizes ALL DEPENDS ${stamp})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kmx_release_binaries)

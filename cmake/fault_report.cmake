# A test program killed by a fault nobody handles prints Wine's fault report, and the exit status
# that reaches CTest can still be 0 (a fault on another thread while the main thread returns):
# the report itself fails the test.
#
# Wine's debugger prints the report with a list of every process of the session, the faulting one
# marked "(D)" with its full path. So a test fails on a report of its own process: the program it
# runs, or a copy of that program the test bed runs as another Windows version ("-as-<version>")
# or with a system library of its own ("-native-<dll>"). A child meant to crash says so by its
# name, "<program>-meant-to-crash.exe", which no rule here matches.

# kmx_fail_on_fault_report(TEST [PROGRAM name]): TEST fails on a fault report of the program
# `name` (without .exe) or of its copies; without PROGRAM, on a fault report of any process (for
# scripts, every program they start is theirs).
function(kmx_fail_on_fault_report test)
  cmake_parse_arguments(ARG "" "PROGRAM" "" ${ARGN})
  if(ARG_PROGRAM)
    string(REGEX REPLACE "([][.+*?^$()|\\])" "\\\\\\1" stem "${ARG_PROGRAM}")
    set(report "\\(D\\) [^\n]*[\\/]${stem}(-as-[a-z0-9]+|-native-[a-z0-9]+)?\\.exe")
  else()
    set(report "Unhandled (page fault|exception)")
  endif()
  set_tests_properties(${test} PROPERTIES FAIL_REGULAR_EXPRESSION "${report}")
  set_property(GLOBAL APPEND PROPERTY KMX_FAULT_REPORT_TESTS ${test})
endfunction()

# kmx_check_fault_reports(DIRECTORY): configuring fails when a test of DIRECTORY or of the
# directories below it has no rule from kmx_fail_on_fault_report. Call it after the last test.
function(kmx_check_fault_reports directory)
  get_property(checked GLOBAL PROPERTY KMX_FAULT_REPORT_TESTS)
  get_property(tests DIRECTORY ${directory} PROPERTY TESTS)
  foreach(test IN LISTS tests)
    if(NOT test IN_LIST checked)
      message(FATAL_ERROR "the test ${test} (${directory}) passes over a fault report: "
        "call kmx_fail_on_fault_report for it")
    endif()
  endforeach()
  get_property(below DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS below)
    kmx_check_fault_reports(${sub})
  endforeach()
endfunction()

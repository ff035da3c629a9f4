# Builds the throw-away project in BUILD and runs each of its tests alone: the tests whose own
# process (the program or its copy as another Windows version) faults must fail, also when the
# exit status is 0; a child meant to crash must not fail its test, unless the rule is a script's,
# where every process is the test's own. Then a test without a rule must stop its configuration.
#   cmake -DKMX_SOURCE_DIR=... -DBUILD=... -DTOOLCHAIN=... -P run_throwaway.cmake
set(source ${KMX_SOURCE_DIR}/tests/fault_report/throwaway)
file(REMOVE_RECURSE ${BUILD})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${BUILD}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DKMX_SOURCE_DIR=${KMX_SOURCE_DIR}
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "the throw-away build does not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} RESULT_VARIABLE failed
  OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "the throw-away build does not build:\n${out}")
endif()

set(wrong "")
foreach(row no_fault=passes own_fault=fails fault_on_a_thread_exit_0=fails
    copy_as_a_version_faults=fails child_meant_to_crash=passes script_child_faults=fails)
  string(REPLACE "=" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 expected)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD} -R "^${name}$"
      --output-on-failure
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT out MATCHES "1 tests? (passed|failed)|tests passed")
    string(APPEND wrong "${name}: did not run\n${out}\n")
  elseif(failed AND expected STREQUAL "passes")
    string(APPEND wrong "${name}: failed, must pass\n${out}\n")
  elseif(NOT failed AND expected STREQUAL "fails")
    string(APPEND wrong "${name}: passed, must fail\n${out}\n")
  else()
    message(STATUS "${name} ${expected}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${BUILD} -DKMX_LEAVE_ONE_UNCHECKED=ON
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT failed OR NOT out MATCHES "the test unchecked ")
  string(APPEND wrong "a test without a rule did not stop the configuration:\n${out}\n")
else()
  message(STATUS "a test without a rule stops the configuration")
endif()
file(REMOVE_RECURSE ${BUILD})
if(wrong)
  message(FATAL_ERROR "${wrong}")
endif()

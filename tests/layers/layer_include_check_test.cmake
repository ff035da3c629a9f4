# Runs the include check of the layers over one small source tree per case: a layer that includes
# what its USES list names passes, anything else fails naming the offending include, and a USES
# entry that nothing includes fails naming the entry.
#   -DCHECK=<cmake/check_layer_includes.cmake> -DWORK=<a scratch folder>
cmake_minimum_required(VERSION 3.20)

set(layers "top;comm;windows;contract;foundation")

# Each case: name | layer | its USES (, between) | the include written in the layer's one file |
# what the check's failure must say about that include (or, starting with "uses", about the
# layer), or "" when the check must pass.
set(cases
  "own header|comm||comm/other.h|"
  "header beside the file|comm||other.h|"
  "a layer it uses|comm|foundation|foundation/unique.h|"
  "a lower layer it does not use|comm|foundation|windows/event.h|comm/ does not use windows/"
  "a layer above it|comm|foundation|top/exports.h|comm/ does not use top/"
  "any layer when it uses none|contract||foundation/unique.h|contract/ does not use foundation/"
  "a folder that is no layer|comm|foundation|export/common/x.h|export/ is no layer of src/"
  "a used layer never included|comm|windows,foundation|foundation/unique.h|uses windows/ but includes none"
)

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 layer)
  list(GET fields 2 uses)
  list(GET fields 3 include)
  list(GET fields 4 expected)
  string(REPLACE "," ";" uses "${uses}")

  string(MAKE_C_IDENTIFIER "${name}" folder)
  set(root ${WORK}/${folder}/src)
  file(REMOVE_RECURSE ${WORK}/${folder})
  file(WRITE ${root}/${layer}/file.cpp "#include <windows.h>\n#include \"${include}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} "-DUSES=${uses}"
      "-DLAYERS=${layers}" -DROOT=${root} -DSTAMP=${WORK}/${folder}/stamp -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)

  if(expected STREQUAL "")
    if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/${folder}/stamp)
      message(SEND_ERROR "${name}: refused, should pass:\n${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(result EQUAL 0 OR EXISTS ${WORK}/${folder}/stamp)
    message(SEND_ERROR "${name}: passed, should fail with \"${expected}\"")
    math(EXPR failures "${failures} + 1")
  else()
    if(expected MATCHES "^uses ")
      string(FIND "${err}" "src/${layer}/ ${expected}" at)
    else()
      string(FIND "${err}" "src/${layer}/file.cpp: \"${include}\": ${expected}" at)
    endif()
    if(at LESS 0)
      message(SEND_ERROR "${name}: failed without \"${expected}\" for the include:\n${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures} case(s) of the layer include check went wrong")
endif()

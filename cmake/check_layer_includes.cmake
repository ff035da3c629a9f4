# Run as a build step (cmake -P) for one layer of src/: fails when a file of the layer includes
# a header of a layer that the layer's USES list does not name, or of a folder that is no layer,
# and when the list names a layer that no file includes (so the list stays the layer's real
# neighbours, not a permission).
# Every include of the library is written from src/ ("net/socket.h"), so its first folder names
# the layer it comes from; an include without a folder is a header beside the includer.
#
#   -DLAYER=<folder> -DUSES=<the layers it uses, ;-separated> -DLAYERS=<every layer>
#   -DROOT=<src> -DSTAMP=<file written when every include is in order>
cmake_minimum_required(VERSION 3.20)

file(GLOB_RECURSE files "${ROOT}/${LAYER}/*.h" "${ROOT}/${LAYER}/*.cpp")
list(SORT files)
set(faults "")
set(included "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  file(RELATIVE_PATH shown "${ROOT}/.." "${file}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" folder "${header}")
    list(APPEND included ${folder})
    if(folder STREQUAL LAYER OR folder IN_LIST USES)
      continue()
    endif()
    if(folder IN_LIST LAYERS)
      string(APPEND faults "  ${shown}: \"${header}\": ${LAYER}/ does not use ${folder}/\n")
    else()
      string(APPEND faults "  ${shown}: \"${header}\": ${folder}/ is no layer of src/\n")
    endif()
  endforeach()
endforeach()

foreach(used IN LISTS USES)
  if(NOT used IN_LIST included)
    string(APPEND faults "  src/${LAYER}/ uses ${used}/ but includes none\n")
  endif()
endforeach()

if(faults)
  if(USES)
    list(JOIN USES " " uses)
  else()
    set(uses "no other layer")
  endif()
  message(FATAL_ERROR "Includes of src/${LAYER}/ against its USES list (${uses}):\n${faults}"
    "A layer includes only its own headers and those of the layers in its USES list"
    " (src/CMakeLists.txt), and the list names only layers it includes.")
endif()
file(WRITE "${STAMP}" "")

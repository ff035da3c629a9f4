# Run as a build step (cmake -P) for one layer of src/: fails when a file of the layer includes
# a header of a layer above it, or of a folder that is no layer. Every include of the library is
# written from src/ ("net/socket.h"), so its first folder names the layer it comes from; an include
# without a folder is a header beside the includer.
#
#   -DLAYER=<folder> -DLAYERS=<folders from the top down, ;-separated> -DROOT=<src>
#   -DSTAMP=<file written when every include is in order>
cmake_minimum_required(VERSION 3.20)

list(FIND LAYERS "${LAYER}" own)
if(own LESS 0)
  message(FATAL_ERROR "${LAYER} is not one of the layers ${LAYERS}")
endif()

file(GLOB_RECURSE files "${ROOT}/${LAYER}/*.h" "${ROOT}/${LAYER}/*.cpp")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  file(RELATIVE_PATH shown "${ROOT}/.." "${file}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" folder "${header}")
    list(FIND LAYERS "${folder}" theirs)
    if(theirs LESS 0)
      string(APPEND faults "  ${shown}: \"${header}\": ${folder}/ is no layer of src/\n")
    elseif(theirs LESS own)
      string(APPEND faults "  ${shown}: \"${header}\": ${folder}/ is above ${LAYER}/\n")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN LAYERS " > " order)
  message(FATAL_ERROR "Includes against the order of the layers (${order}):\n${faults}"
    "A layer includes only its own headers and those of the layers below it.")
endif()
file(WRITE "${STAMP}" "")

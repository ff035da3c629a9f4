# Run as a build step (cmake -P): prints the size of each shipped binary on stderr and writes the
# same lines to OUT.
#   -DFILES=<paths, |-separated> -DOUT=<file> -DSYMBOLS=<folder of the unstripped copies>
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" files "${FILES}")
list(SORT files)
set(lines "")
foreach(file IN LISTS files)
  file(SIZE "${file}" size)
  get_filename_component(name "${file}" NAME)
  string(LENGTH "${size}" digits)
  math(EXPR padding "10 - ${digits}")
  string(REPEAT " " ${padding} pad)
  string(APPEND lines "${pad}${size} B  ${name}\n")
endforeach()
message(NOTICE "shipped binaries, stripped (unstripped copies in ${SYMBOLS}):\n${lines}")
file(WRITE "${OUT}" "${lines}")

# Run as a build step (cmake -P): prints the size of each shipped binary on stderr and writes the
# same lines to OUT.
#   -DFILES=<paths, |-separated> -DOUT=<file> -DSYMBOLS=<folder of the unstripped copies>
#   -DOUTPUT=<folder of the shipped binaries, whose paths below it name the files>
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" files "${FILES}")
list(SORT files)
set(lines "")
foreach(file IN LISTS files)
  file(SIZE "${file}" size)
  file(RELATIVE_PATH name "${OUTPUT}" "${file}")
  string(LENGTH "${size}" digits)
  math(EXPR padding "10 - ${digits}")
  string(REPEAT " " ${padding} pad)
  string(APPEND lines "${pad}${size} B  ${name}\n")
endforeach()
message(NOTICE "shipped binaries, stripped (unstripped copies in ${SYMBOLS}):\n${lines}")
file(WRITE "${OUT}" "${lines}")

# The last step of every link of the shipped build (cmake -P): keeps the linked file, with its
# symbols, in SYMBOLS at the place it has below OUTPUT (the NSIS plugin's two flavours are both
# Kmx.dll, in folders of their own), then strips the file in place.
#   -DFILE=<the linked file> -DOUTPUT=<folder of the shipped binaries> -DSYMBOLS=<folder>
#   -DSTRIP=<the strip tool>
cmake_minimum_required(VERSION 3.20)

file(RELATIVE_PATH relative "${OUTPUT}" "${FILE}")
if(relative MATCHES "^\\.\\./")
  # A binary outside the output folder keeps its name only.
  get_filename_component(relative "${FILE}" NAME)
endif()
get_filename_component(folder "${SYMBOLS}/${relative}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${FILE}" "${SYMBOLS}/${relative}")
execute_process(COMMAND "${STRIP}" --strip-all "${FILE}" RESULT_VARIABLE stripped)
if(NOT stripped EQUAL 0)
  message(FATAL_ERROR "${STRIP} --strip-all ${FILE} failed (${stripped})")
endif()

# kmx_nsis_codes(OUT): writes the NSIS include of the code names, OUT, from the rows of the table
# of codes (src/contract/return_codes.inc): every code the NSIS kit can answer (the exports' and
# the kit's own load failures), as a !define (their texts come from the plugin, which carries the
# same table). The
# table's C++ reader is the compiler; this is its only other reader, and it refuses a table it
# cannot read whole (a row over two lines, a meaning with a character NSIS would read).
function(kmx_nsis_codes out)
  set(table ${PROJECT_SOURCE_DIR}/src/contract/return_codes.inc)
  file(READ ${table} text)
  # A meaning may hold ";", which CMake's lists would split at.
  string(REPLACE ";" "@KMX_SEMICOLON@" text "${text}")
  string(REGEX MATCHALL "\nKMX_RETURN_CODE\\(" opened "${text}")
  set(row_pattern
    "\nKMX_RETURN_CODE\\(([A-Za-z]+), (-?[0-9]+), ([A-Z0-9_]+), (KMX_[A-Z0-9_]+), \"([^][\"$`|\\\\{}]*)\"\\)")
  string(REGEX MATCHALL "${row_pattern}" rows "${text}")
  list(LENGTH opened opened_count)
  list(LENGTH rows row_count)
  if(NOT opened_count EQUAL row_count)
    message(FATAL_ERROR "${table}: ${row_count} of its ${opened_count} rows are of the form "
      "KMX_RETURN_CODE(who, number, WINDOWS_NAME, KMX_NAME, \"meaning\") on one line, the meaning "
      "without \" $ ` | \\ [ ] { }")
  endif()
  set(defines "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "${row_pattern}" "\\1" who "${row}")
    if(who STREQUAL "Bridge")
      continue()
    endif()
    string(REGEX REPLACE "${row_pattern}" "\\2" number "${row}")
    string(REGEX REPLACE "${row_pattern}" "\\4" name "${row}")
    string(APPEND defines "!define ${name} ${number}\n")
  endforeach()
  set(KMX_CODE_DEFINES "${defines}")
  configure_file(${PROJECT_SOURCE_DIR}/nsis/KmxCodes.nsh.in ${out} @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
endfunction()

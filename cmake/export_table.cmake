# kmx_export_rows(VAR): the rows of the library's export table (src/api/export_table.h) as
# "ordinal,name,shape" texts, in the table's order. What is generated from the table is made
# again when it changes.
function(kmx_export_rows var)
  set(table ${PROJECT_SOURCE_DIR}/src/api/export_table.h)
  file(READ ${table} text)
  string(REGEX MATCHALL "X\\([0-9]+, *[A-Za-z0-9]+, *[A-Za-z]+\\)" rows "${text}")
  set(out "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "X\\(([0-9]+), *([A-Za-z0-9]+), *([A-Za-z]+)\\)" "\\1,\\2,\\3" row "${row}")
    list(APPEND out "${row}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

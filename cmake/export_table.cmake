# kmx_export_rows(VAR): the rows of the library's export table (src/api/export_table.h) as
# "ordinal,name,shape,kind" texts, in the table's order. What is generated from the table is made
# again when it changes.
function(kmx_export_rows var)
  set(table ${PROJECT_SOURCE_DIR}/src/api/export_table.h)
  file(READ ${table} text)
  string(REGEX MATCHALL "X\\([0-9]+, *[A-Za-z0-9]+, *[A-Za-z]+, *[A-Za-z]+\\)" rows "${text}")
  set(out "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "X\\(([0-9]+), *([A-Za-z0-9]+), *([A-Za-z]+), *([A-Za-z]+)\\)"
      "\\1,\\2,\\3,\\4" row "${row}")
    list(APPEND out "${row}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# kmx_host_entries(DEF_VAR ENTRIES_VAR DEF_ROW ENTRY [KIND kind]): for a host that calls
# Initialize and Uninitialize itself (the MSI bridge, the NSIS plugin), one .def row and one entry
# line for every other export (with KIND, for every export of that kind only), made from the
# templates DEF_ROW and ENTRY, in which <NAME>, <SHAPE> and <KIND> stand for the export's name,
# shape and kind; each line ends in a newline.
function(kmx_host_entries def_var entries_var def_row entry)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "KIND" "")
  kmx_export_rows(rows)
  set(defs "")
  set(entries "")
  foreach(row IN LISTS rows)
    string(REPLACE "," ";" fields "${row}")
    list(GET fields 1 name)
    list(GET fields 2 shape)
    list(GET fields 3 kind)
    if(kind STREQUAL "Session" OR (arg_KIND AND NOT kind STREQUAL arg_KIND))
      continue()
    endif()
    foreach(template IN ITEMS def_row entry)
      string(REPLACE "<NAME>" "${name}" line "${${template}}")
      string(REPLACE "<SHAPE>" "${shape}" line "${line}")
      string(REPLACE "<KIND>" "${kind}" line "${line}")
      set(${template}_line "${line}")
    endforeach()
    string(APPEND defs "${def_row_line}\n")
    string(APPEND entries "${entry_line}\n")
  endforeach()
  set(${def_var} "${defs}" PARENT_SCOPE)
  set(${entries_var} "${entries}" PARENT_SCOPE)
endfunction()

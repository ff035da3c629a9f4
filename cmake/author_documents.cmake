# The repository's documents as the kit ships them to authors: without what only the
# repository's own readers need.

# Removes from the variable VAR every span from BEGIN to the next END, both included.
function(_kmx_cut_spans var begin end)
  set(text "${${var}}")
  set(kept "")
  string(LENGTH "${begin}" begin_length)
  string(LENGTH "${end}" end_length)
  while(TRUE)
    string(FIND "${text}" "${begin}" at)
    if(at EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${at} before)
    string(APPEND kept "${before}")
    math(EXPR from "${at} + ${begin_length}")
    string(SUBSTRING "${text}" ${from} -1 text)
    string(FIND "${text}" "${end}" stop)
    if(stop EQUAL -1)
      message(FATAL_ERROR "a span that begins with '${begin}' has no end '${end}'")
    endif()
    math(EXPR from "${stop} + ${end_length}")
    string(SUBSTRING "${text}" ${from} -1 text)
  endwhile()
  set(${var} "${kept}${text}" PARENT_SCOPE)
endfunction()

# kmx_author_copy(IN OUT): IN without its parts marked "<!-- repository only -->" ...
# "<!-- /repository only -->" and without its call-driver runs (the ```sh blocks), the library's
# and the client library's default file names as this build names them, written to OUT and read
# again whenever IN changes.
function(kmx_author_copy in out)
  file(READ ${in} text)
  _kmx_cut_spans(text "<!-- repository only -->\n" "<!-- /repository only -->\n")
  _kmx_cut_spans(text "\n```sh\n" "\n```\n")
  string(REPLACE "nvkminst.dll" "${KMX_DLL_NAME}.dll" text "${text}")
  string(REPLACE "nvkmdvcm.dll" "${KMX_CLIENT_LIBRARY}" text "${text}")
  file(WRITE ${out} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${in})
endfunction()

# The installed documents that are made from the sources: the two manual
# pages and the changelog compressed as Debian keeps them (gzip -9n: no name
# or time stamp in the file), and the copyright file in Debian's
# machine-readable form around the text of LICENSE.  All land in
# BIASCALC_DOC_DIR.
set(BIASCALC_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
set(BIASCALC_MAINTAINER "The biascalc authors <biascalc@example.org>"
    CACHE STRING "Maintainer of the packages, as Name <address>")
set(BIASCALC_RELEASE_DATE "Sun, 20 Dec 2026 00:00:00 +0000")

file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
# The permission text after the copyright line, as a one-space-indented
# block with " ." for its empty lines.
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${BIASCALC_DOC_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: biascalc

Files: *
Copyright: 2026 The biascalc authors
License: Expat
 ${licence}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

file(WRITE ${BIASCALC_DOC_DIR}/changelog
"biascalc (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${BIASCALC_MAINTAINER}  ${BIASCALC_RELEASE_DATE}
")

set(gz)
foreach(f man/biascalc.1 man/ja/biascalc.1 changelog)
  if(f STREQUAL changelog)
    set(in ${BIASCALC_DOC_DIR}/changelog)
    set(out ${BIASCALC_DOC_DIR}/changelog.gz)
  else()
    set(in ${PROJECT_SOURCE_DIR}/${f})
    string(REGEX REPLACE "^man/" "" name ${f})
    set(out ${BIASCALC_DOC_DIR}/${name}.gz)
  endif()
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND sh -c "gzip -9n < '${in}' > '${out}'"
    DEPENDS ${in} VERBATIM)
  list(APPEND gz ${out})
endforeach()
add_custom_target(docs ALL DEPENDS ${gz})

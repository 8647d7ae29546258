# The installed documents that are made from the sources, all in
# BIASCALC_DOC_DIR.  The two manual pages, their header (.TH) filled in
# with the version and the date of the sources (source-date.cmake).
# Elsewhere than Windows: the pages compressed as Debian keeps them (gzip
# -9n: no name or time stamp in the file); and for the .deb alone, in
# debian/, Debian's changelog so compressed and the copyright file in
# Debian's machine-readable form around the text of LICENSE.  For Windows:
# README.txt, LICENSE.txt and NOTICES.txt with CRLF line ends, README.txt
# (Japanese and English) in UTF-8 with a byte order mark so that Notepad
# takes it as UTF-8, and the manual for Windows (in Japanese and English)
# as HTML, biascalc.html.
set(BIASCALC_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
include(${CMAKE_CURRENT_LIST_DIR}/source-date.cmake)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
# The copyright as LICENSE says it, BIASCALC_COPYRIGHT ("2026 The biascalc
# authors"), and its holders, BIASCALC_AUTHORS: for the copyright file, the
# packages' vendor and maintainer, the version resource.
string(REGEX MATCH "Copyright \\(c\\) (([0-9, -]*) ([^\n]*))" BIASCALC_COPYRIGHT "${licence}")
set(BIASCALC_COPYRIGHT ${CMAKE_MATCH_1})
set(BIASCALC_AUTHORS ${CMAKE_MATCH_3})
set(BIASCALC_MAINTAINER "${BIASCALC_AUTHORS} <biascalc@example.org>"
    CACHE STRING "Maintainer of the packages, as Name <address>")

set(BIASCALC_MAN_PAGES man/biascalc.1 man/ja/biascalc.1)
# The zip's manual, for Windows (in Japanese and English), made in every
# build, where the manual pages' test checks it too.
foreach(page ${BIASCALC_MAN_PAGES} man/windows/biascalc.1)
  configure_file(${PROJECT_SOURCE_DIR}/${page}.in ${BIASCALC_DOC_DIR}/${page} @ONLY)
endforeach()

if(WIN32)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/win64/README.txt ${BIASCALC_DOC_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${BIASCALC_DOC_DIR}/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/win64/NOTICES.txt ${BIASCALC_DOC_DIR}/NOTICES.txt
                 @ONLY NEWLINE_STYLE CRLF)
  find_program(BIASCALC_MANDOC mandoc)
  set(in ${BIASCALC_DOC_DIR}/man/windows/biascalc.1)
  set(html ${BIASCALC_DOC_DIR}/biascalc.html)
  if(BIASCALC_MANDOC)
    # The page's language, for the browser's choice of fonts (its English
    # half reads as well in a Japanese font); and no line break inside a
    # bold term.
    set(make_html "'${BIASCALC_MANDOC}' -T html '${in}' > '${html}.tmp' && sed -e 's/^<html>$/<html lang=\"ja\">/' -e 's|^  </style>$|    b { white-space: nowrap; }\\n  </style>|' '${html}.tmp' > '${html}' && rm '${html}.tmp'")
  else()
    set(make_html "echo 'the manual in HTML needs mandoc (Debian package mandoc)'; exit 1")
  endif()
  add_custom_command(OUTPUT ${html} COMMAND sh -c "${make_html}" DEPENDS ${in} VERBATIM)
  add_custom_target(docs ALL DEPENDS ${html})
else()
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" permission "${licence}")
  # The permission text after the copyright line, as a one-space-indented
  # block with " ." for its empty lines.
  string(REGEX REPLACE "\n+$" "" permission "${permission}")
  string(REPLACE "\n\n" "\n.\n" permission "${permission}")
  string(REPLACE "\n" "\n " permission "${permission}")
  file(WRITE ${BIASCALC_DOC_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: biascalc

Files: *
Copyright: ${BIASCALC_COPYRIGHT}
License: Expat
 ${permission}
")
  file(WRITE ${BIASCALC_DOC_DIR}/debian/changelog
"biascalc (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}: see NEWS.

 -- ${BIASCALC_MAINTAINER}  ${BIASCALC_SOURCE_DATE_RFC}
")

  set(gz)
  foreach(in ${BIASCALC_MAN_PAGES} debian/changelog)
    set(out ${BIASCALC_DOC_DIR}/${in}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND sh -c "gzip -9n < '${BIASCALC_DOC_DIR}/${in}' > '${out}'"
      DEPENDS ${BIASCALC_DOC_DIR}/${in} VERBATIM)
    list(APPEND gz ${out})
  endforeach()
  add_custom_target(docs ALL DEPENDS ${gz})
endif()

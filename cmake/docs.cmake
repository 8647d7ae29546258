# The installed documents that are made from the sources, all in
# BIASCALC_DOC_DIR.  For Debian: the two manual pages and the changelog
# compressed as Debian keeps them (gzip -9n: no name or time stamp in the
# file), and the copyright file in Debian's machine-readable form around the
# text of LICENSE.  For Windows: README.txt and LICENSE.txt with CRLF line
# ends, README.txt (Japanese and English) in UTF-8 with a byte order mark
# so that Notepad takes it as UTF-8, and the two manual pages as HTML.
set(BIASCALC_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
set(BIASCALC_MAINTAINER "The biascalc authors <biascalc@example.org>"
    CACHE STRING "Maintainer of the packages, as Name <address>")
set(BIASCALC_RELEASE_DATE "Sun, 20 Dec 2026 00:00:00 +0000")
set(BIASCALC_RELEASE_EPOCH 1797724800)  # the same moment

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

if(WIN32)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/win64/README.txt ${BIASCALC_DOC_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${BIASCALC_DOC_DIR}/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  find_program(BIASCALC_MANDOC mandoc)
  set(html)
  foreach(lang en ja)
    if(lang STREQUAL en)
      set(in ${PROJECT_SOURCE_DIR}/man/biascalc.1)
      set(out ${BIASCALC_DOC_DIR}/biascalc.html)
    else()
      set(in ${PROJECT_SOURCE_DIR}/man/${lang}/biascalc.1)
      set(out ${BIASCALC_DOC_DIR}/biascalc-${lang}.html)
    endif()
    if(BIASCALC_MANDOC)
      # The page's language, for the browser's choice of fonts; and no line
      # break inside a bold term such as -INF, which a browser would break
      # after its minus sign.
      set(make_html "'${BIASCALC_MANDOC}' -T html '${in}' > '${out}.tmp' && sed -e 's/^<html>$/<html lang=\"${lang}\">/' -e 's|^  </style>$|    b { white-space: nowrap; }\\n  </style>|' '${out}.tmp' > '${out}' && rm '${out}.tmp'")
    else()
      set(make_html "echo 'the manual in HTML needs mandoc (Debian package mandoc)'; exit 1")
    endif()
    add_custom_command(OUTPUT ${out} COMMAND sh -c "${make_html}" DEPENDS ${in} VERBATIM)
    list(APPEND html ${out})
  endforeach()
  add_custom_target(docs ALL DEPENDS ${html})
else()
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
endif()

# What `cmake --install` puts in place.  On Windows, the folder that the zip
# holds, for people: the program with its version resource, README.txt and
# LICENSE.txt as Notepad reads them, and the manual as HTML pages.
# Elsewhere the program, its two manual pages and its documents, as a Debian
# tool has them.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/docs.cmake)

if(WIN32)
  enable_language(RC)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/win64/version.rc.in ${BIASCALC_DOC_DIR}/version.rc @ONLY)
  target_sources(biascalc PRIVATE ${BIASCALC_DOC_DIR}/version.rc)
  install(TARGETS biascalc RUNTIME DESTINATION .)
  install(FILES ${BIASCALC_DOC_DIR}/README.txt ${BIASCALC_DOC_DIR}/LICENSE.txt
                ${BIASCALC_DOC_DIR}/biascalc.html ${BIASCALC_DOC_DIR}/biascalc-ja.html
          DESTINATION .)
else()
  install(TARGETS biascalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # With --strip (as cpack installs) also what Debian's strip drops and
  # strip leaves: the compilers' names in .comment, and .note.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/biascalc\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
  install(FILES ${BIASCALC_DOC_DIR}/biascalc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${BIASCALC_DOC_DIR}/ja/biascalc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  install(FILES README.md ${BIASCALC_DOC_DIR}/copyright ${BIASCALC_DOC_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# What `cmake --install` puts in place.  On Windows, the folder that the zip
# holds, for people: the program with its version resource, README.txt,
# LICENSE.txt and NOTICES.txt (the licences of the libraries linked into
# it) as Notepad reads them, and the manual for Windows as an HTML page.  Elsewhere the
# program, its two manual pages, README.md, LICENSE and NEWS, for any
# distribution to package; the .deb swaps LICENSE for Debian's copyright
# file and adds Debian's changelog (deb-staged.cmake).  The web build adds
# the page as one file, biascalc-page.html, under share/biascalc/.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/docs.cmake)

# Where a folder given to install() lands: relative to the prefix, or
# absolute; under DESTDIR.  Defined for the installation's own code.
install(CODE [[
  function(biascalc_installed dir out)
    if(NOT IS_ABSOLUTE "${dir}")
      set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
    endif()
    set(${out} "$ENV{DESTDIR}${dir}" PARENT_SCOPE)
  endfunction()
]])

# The folders that the installation makes, made first and 755, so that man
# and the users of the program can read what is in them whatever the umask
# (the installation's own folders would take it).  A folder that is there
# already is left as it is.
function(biascalc_install_folders)
  set(dirs)
  foreach(dir ${ARGN})
    string(APPEND dirs " \"${dir}\"")
  endforeach()
  install(CODE "
    foreach(dir ${dirs})
      biascalc_installed(\"\${dir}\" dir)
      set(missing)
      while(dir AND NOT EXISTS \"\${dir}\")
        list(PREPEND missing \"\${dir}\")
        get_filename_component(dir \"\${dir}\" DIRECTORY)
      endwhile()
      foreach(new \${missing})
        file(MAKE_DIRECTORY \"\${new}\")
        file(CHMOD \"\${new}\" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      endforeach()
    endforeach()")
endfunction()

if(WIN32)
  enable_language(RC)
  set(BIASCALC_ICON ${CMAKE_CURRENT_LIST_DIR}/win64/biascalc.ico)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/win64/version.rc.in ${BIASCALC_DOC_DIR}/version.rc @ONLY)
  target_sources(biascalc PRIVATE ${BIASCALC_DOC_DIR}/version.rc)
  set_source_files_properties(${BIASCALC_DOC_DIR}/version.rc PROPERTIES OBJECT_DEPENDS ${BIASCALC_ICON})
  install(TARGETS biascalc RUNTIME DESTINATION .)
  install(FILES ${BIASCALC_DOC_DIR}/README.txt ${BIASCALC_DOC_DIR}/LICENSE.txt
                ${BIASCALC_DOC_DIR}/NOTICES.txt
                ${BIASCALC_DOC_DIR}/biascalc.html
          DESTINATION .)
  # The page as one file, which only a web build makes: taken from one,
  # when given (README.md: the zip).
  set(BIASCALC_PAGE "" CACHE FILEPATH
      "biascalc-page.html of a web build, for the zip (empty: a zip without the page)")
  if(BIASCALC_PAGE)
    if(NOT EXISTS "${BIASCALC_PAGE}")
      message(FATAL_ERROR "BIASCALC_PAGE: no ${BIASCALC_PAGE}; a web build makes it "
                          "(cmake --preset web && cmake --build --preset web: build-web/biascalc-page.html)")
    endif()
    install(FILES ${BIASCALC_PAGE} DESTINATION .)
  endif()
else()
  biascalc_install_folders(${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
                           ${CMAKE_INSTALL_MANDIR}/ja/man1 ${CMAKE_INSTALL_DOCDIR})
  install(TARGETS biascalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # With --strip (as cpack installs) also what Debian's strip drops and
  # strip leaves: the compilers' names in .comment, and .note.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        biascalc_installed(\"${CMAKE_INSTALL_BINDIR}\" dir)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                        \"\${dir}/biascalc\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
  install(FILES ${BIASCALC_DOC_DIR}/man/biascalc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${BIASCALC_DOC_DIR}/man/ja/biascalc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  install(FILES README.md LICENSE NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
# The web build: the page as one file that opens from disk (web/single.mjs).
if(EMSCRIPTEN)
  biascalc_install_folders(${CMAKE_INSTALL_DATADIR}/biascalc)
  install(FILES ${PROJECT_BINARY_DIR}/biascalc-page.html DESTINATION ${CMAKE_INSTALL_DATADIR}/biascalc)
endif()

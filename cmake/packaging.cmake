# Packages of the installed files, by CPack, named by the project's version:
#   Linux:   cpack -G DEB  ->  biascalc_VERSION_ARCH.deb (the target's arch)
#   Windows: cpack -G ZIP  ->  biascalc-VERSION-win64.zip
# The .deb of a dynamic build only: a static program would carry the C and
# C++ libraries without the updates that their packages get.
set(CPACK_PACKAGE_NAME biascalc)
set(CPACK_PACKAGE_VENDOR "${BIASCALC_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${BIASCALC_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "bias calculator for a BJT stage with collector feedback")
set(CPACK_PACKAGE_DESCRIPTION
"An interactive console calculator, in Japanese, for the DC operating point
of one common-emitter transistor stage whose base resistor runs from the
collector: of supply voltage, collector voltage, base and collector
resistors, current gain and base-emitter voltage, the one entered as 999
is computed from the other five, followed by the collector and base
currents.  A port of an old 16-bit console program that prints the same
digits.  It writes Shift_JIS in a Shift_JIS locale and UTF-8 in any
other.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# What cpack reads as it makes each package: the times in it, and the
# refusal of a .deb of a static build or of one without Debian's flags.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake)
set(CPACK_BIASCALC_SOURCE_EPOCH ${BIASCALC_SOURCE_EPOCH})
set(CPACK_BIASCALC_STATIC ${BIASCALC_LINKED_STATIC})
set(CPACK_BIASCALC_DEBIAN_FLAGS ${BIASCALC_DEBIAN_FLAGS})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME biascalc-${PROJECT_VERSION}-win64)
  # One folder, biascalc-VERSION-win64, that holds everything.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BIASCALC_MAINTAINER}")
  # Modes as dpkg-deb writes them whatever the umask of the build: the
  # control files' here, the folders' in install.cmake and deb-staged.cmake,
  # the archive members' in deb-members.cmake.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-members.cmake)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BIASCALC_DEB_ARCH})
  # Debian's own documents in place of LICENSE, the folders' modes and
  # Depends, from the files as cpack has staged them; in a cross build
  # dpkg-shlibdeps finds the libraries where the cross compiler does.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-staged.cmake)
  set(CPACK_BIASCALC_DEBIAN_DOCS ${BIASCALC_DOC_DIR}/debian/copyright
                                 ${BIASCALC_DOC_DIR}/debian/changelog.gz)
  if(CMAKE_CROSSCOMPILING)
    set(CPACK_BIASCALC_LIBRARY_DIRS ${CMAKE_FIND_ROOT_PATH})
    list(TRANSFORM CPACK_BIASCALC_LIBRARY_DIRS APPEND /lib)
    set(CPACK_BIASCALC_READELF ${CMAKE_READELF})
  endif()
endif()
include(CPack)

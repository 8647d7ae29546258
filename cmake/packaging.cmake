# Packages of the installed files, by CPack, named by the project's version:
#   Linux:   cpack -G DEB  ->  biascalc_VERSION_ARCH.deb (the target's arch)
#   Windows: cpack -G ZIP  ->  biascalc-VERSION-win64.zip
set(CPACK_PACKAGE_NAME biascalc)
set(CPACK_PACKAGE_VENDOR "The biascalc authors")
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

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME biascalc-${PROJECT_VERSION}-win64)
  # biascalc.exe, README.md and LICENSE at the zip's root
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BIASCALC_MAINTAINER}")
  # Modes as dpkg expects them whatever the umask of the build.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # The Debian name of the target's architecture.
  set(arch ${CMAKE_SYSTEM_PROCESSOR})
  if(arch MATCHES "^(x86_64|AMD64|amd64)$")
    set(arch amd64)
  elseif(arch MATCHES "^(aarch64|arm64|ARM64)$")
    set(arch arm64)
  elseif(arch MATCHES "^i[3-6]86$")
    set(arch i386)
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${arch})
  # The static program needs no other package; a shared one gets its
  # libraries' packages from dpkg-shlibdeps (Debian packages dpkg-dev file).
  if(BIASCALC_LINKED_STATIC)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME biascalc)
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()
include(CPack)

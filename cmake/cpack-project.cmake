# Read by cpack as it starts each package (CPACK_PROJECT_CONFIG_FILE).

# The times of the files and archives in the package: the date of the
# sources (source-date.cmake), so that two builds of one commit give the
# same bytes however far apart they are made.  A zip holds them as local
# times (DOS times): in UTC, whatever the time zone of the build.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_BIASCALC_SOURCE_EPOCH})
set(ENV{TZ} UTC)

if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_BIASCALC_STATIC)
  message(FATAL_ERROR "This build links biascalc statically, which a .deb must not: "
                      "make the .deb from a build configured with -DBIASCALC_STATIC=OFF.")
endif()
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_BIASCALC_DEBIAN_FLAGS)
  message(FATAL_ERROR "This build is not compiled with Debian's flags, which a .deb must be: "
                      "make the .deb from a build of type RelWithDebInfo (the default) or None, "
                      "configured on a machine with dpkg-buildflags (Debian package dpkg-dev).")
endif()

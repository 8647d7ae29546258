# Read by cpack as it starts each package (CPACK_PROJECT_CONFIG_FILE).

# The times of the files and archives in the package: SOURCE_DATE_EPOCH, and
# where it is not set the date of the commit built (outside a git checkout,
# the release's date), so that two builds of one commit give the same bytes
# however far apart they are made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch ${CPACK_BIASCALC_RELEASE_EPOCH})
  execute_process(COMMAND git rev-parse --show-toplevel
                  WORKING_DIRECTORY ${CPACK_BIASCALC_SOURCE_DIR}
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(top AND top STREQUAL CPACK_BIASCALC_SOURCE_DIR)
    execute_process(COMMAND git log -1 --format=%ct
                    WORKING_DIRECTORY ${CPACK_BIASCALC_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(commit_date MATCHES "^[0-9]+$")
      set(epoch ${commit_date})
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_BIASCALC_STATIC)
  message(FATAL_ERROR "This build links biascalc statically, which a .deb must not: "
                      "make the .deb from a build configured with -DBIASCALC_STATIC=OFF.")
endif()

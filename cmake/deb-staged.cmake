# Run by cpack once the files of the .deb are staged, before it is made
# (CPACK_PRE_BUILD_SCRIPTS).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# Debian's documents: its copyright file holds the licence, and its
# changelog goes beside NEWS.
set(doc ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME})
file(REMOVE ${doc}/LICENSE)
file(COPY ${CPACK_BIASCALC_DEBIAN_DOCS} DESTINATION ${doc}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Then compressed as Debian compresses a package's documents (dh_compress):
# NEWS and the changelog, and any other over 4 kB (README.md), but never
# copyright; gzip -9n, with no name or time stamp in the file.
file(GLOB docs RELATIVE ${doc} ${doc}/*)
foreach(name ${docs})
  file(SIZE ${doc}/${name} size)
  if(NOT name STREQUAL "copyright" AND NOT name MATCHES "\\.gz$"
     AND (size GREATER 4096 OR name MATCHES "^(NEWS|changelog)"))
    execute_process(COMMAND gzip -9n ${doc}/${name} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# The folders 755: cpack makes the prefix's (usr) itself, under the umask.
file(GLOB_RECURSE dirs LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(dir ${dirs})
  if(IS_DIRECTORY ${dir})
    file(CHMOD ${dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# Depends: the packages of the libraries that the program needs, from
# dpkg-shlibdeps on the program as staged.  In a cross build it finds them
# in the cross compiler's tree (CPACK_BIASCALC_LIBRARY_DIRS), whose packages
# are named libc6:arm64 or libgcc-s1-arm64-cross where the target's own are
# libc6 and libgcc-s1.
find_program(shlibdeps dpkg-shlibdeps)
if(NOT shlibdeps)
  message(FATAL_ERROR "The .deb's Depends need dpkg-shlibdeps (Debian package dpkg-dev).")
endif()
file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*)
set(args)
foreach(dir ${CPACK_BIASCALC_LIBRARY_DIRS})
  list(APPEND args -l${dir})
endforeach()
foreach(program ${programs})
  list(APPEND args -e${program})
endforeach()
# dpkg-shlibdeps reads the debian/control of the folder it runs in.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control)
execute_process(COMMAND ${shlibdeps} -O ${args}
                WORKING_DIRECTORY ${work}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${rc}):\n${err}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${out}")
string(REGEX REPLACE "(-[a-z0-9]+-cross|:[a-z0-9]+)( |,|$)" "\\2" depends "${depends}")

# The cross compiler's libraries come with shlibs files alone, which ask
# for the version of the cross package (libc6 (>= 2.36)) or for none
# (libstdc++6), whatever the program uses.  Each package's version is
# rather the one at which the newest version node that the program needs
# of its libraries (GLIBC_2.34, CXXABI_1.3.9) came, as the symbols file of
# the build machine's package of that name gives it: a library's version
# nodes are the same on every architecture.
if(CPACK_BIASCALC_LIBRARY_DIRS)
  execute_process(COMMAND ${CPACK_BIASCALC_READELF} -V --wide ${programs}
                  OUTPUT_FILE ${work}/needs COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE " \\([^)]*\\)" "" packages "${depends}")
  string(REPLACE ", " ";" packages "${packages}")
  set(depends)
  foreach(package ${packages})
    execute_process(COMMAND dpkg-query --control-path ${package} symbols
                    OUTPUT_VARIABLE symbols OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${symbols}")
      message(FATAL_ERROR "The version of ${package} that the program needs is read from "
                          "the symbols file of this machine's ${package}, which has none.")
    endif()
    # The needs as "libc.so.6 GLIBC_2.34"; each symbols file line
    # " GLIBC_2.34@GLIBC_2.34 2.34" names the version of a node.
    execute_process(COMMAND awk "
        FNR == NR { if (match($0, /File: [^ ]+/)) so = substr($0, RSTART + 6, RLENGTH - 6)
                    else if (match($0, /Name: [^ ]+/)) need[so \" \" substr($0, RSTART + 6, RLENGTH - 6)] = 1
                    next }
        /^[^ #*|]/ { so = $1; next }
        { split($1, node, \"@\"); if (node[1] == node[2] && (so \" \" node[1]) in need) print $2 }"
                    ${work}/needs ${symbols}
                    OUTPUT_VARIABLE versions COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" versions "${versions}")
    string(REPLACE "\n" ";" versions "${versions}")
    set(newest)
    foreach(v ${versions})
      if(NOT newest OR v VERSION_GREATER newest)
        set(newest ${v})
      endif()
    endforeach()
    if(NOT newest)
      message(FATAL_ERROR "None of the version nodes that the program needs is in ${symbols}.")
    endif()
    list(APPEND depends "${package} (>= ${newest})")
  endforeach()
  string(REPLACE ";" ", " depends "${depends}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
message(STATUS "Depends: ${depends}")

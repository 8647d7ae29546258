# Run by cpack once the files of the .deb are staged, before it is made
# (CPACK_PRE_BUILD_SCRIPTS).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# The folders 755, which the installation made under the umask.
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
message(STATUS "Depends: ${depends}")

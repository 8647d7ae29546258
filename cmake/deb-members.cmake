# Run by cpack once it has made the .deb (CPACK_POST_BUILD_SCRIPTS): the
# mode of each of its ar members (debian-binary, control.tar.gz,
# data.tar.gz), which cpack takes from the umask, set to 644 as dpkg-deb
# writes it, so that the package's bytes do not depend on the umask.  Each
# member is a 60-byte header (the mode at byte 40, in 8 bytes; the size at
# byte 48, in 10) and its data, padded to an even length; the archive
# starts with the 8 bytes "!<arch>\n".
foreach(deb ${CPACK_PACKAGE_FILES})
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${deb} end)
  set(at 8)
  while(at LESS end)
    file(READ ${deb} header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND sh -c "printf '100644  ' | dd of='${deb}' bs=1 seek=${mode_at} conv=notrunc status=none"
                    COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR at "${at} + 60 + (${size} + 1) / 2 * 2")
  endwhile()
endforeach()

# The date of the sources, which the manual pages, the changelog and the
# times in the packages show, so that a build of one commit is the same
# bytes whenever it is made: SOURCE_DATE_EPOCH where it is set; in a git
# checkout, the date of the commit; in a tarball made by `git archive`, the
# date that git writes into the line below (export-subst, .gitattributes);
# elsewhere the time of CMakeLists.txt.  Sets BIASCALC_SOURCE_EPOCH (seconds
# since 1970), BIASCALC_SOURCE_DATE (2026-12-20) and BIASCALC_SOURCE_DATE_RFC
# (Sun, 20 Dec 2026 00:00:00 +0000, as a Debian changelog has it).
set(archive_epoch "$Format:%ct$")

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(BIASCALC_SOURCE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_program(BIASCALC_GIT git)
  set(top)
  if(BIASCALC_GIT)
    execute_process(COMMAND ${BIASCALC_GIT} rev-parse --show-toplevel
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  # Only the sources' own checkout: a tarball unpacked inside another
  # repository is not dated by that repository's commit.
  get_filename_component(here ${PROJECT_SOURCE_DIR} REALPATH)
  set(commit_epoch)
  if(top AND top STREQUAL here)
    execute_process(COMMAND ${BIASCALC_GIT} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(commit_epoch MATCHES "^[0-9]+$")
    set(BIASCALC_SOURCE_EPOCH ${commit_epoch})
    # Configured again after each commit, checkout or reset.
    execute_process(COMMAND ${BIASCALC_GIT} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    foreach(f ${git_dir}/HEAD ${git_dir}/logs/HEAD)
      if(EXISTS ${f})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
      endif()
    endforeach()
  elseif(archive_epoch MATCHES "^[0-9]+$")
    set(BIASCALC_SOURCE_EPOCH ${archive_epoch})
  else()
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt BIASCALC_SOURCE_EPOCH "%s" UTC)
  endif()
endif()
if(NOT BIASCALC_SOURCE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The date of the sources is '${BIASCALC_SOURCE_EPOCH}', not seconds since 1970")
endif()

# string(TIMESTAMP) writes the time SOURCE_DATE_EPOCH gives where it is set.
set(saved_epoch $ENV{SOURCE_DATE_EPOCH})
set(ENV{SOURCE_DATE_EPOCH} ${BIASCALC_SOURCE_EPOCH})
string(TIMESTAMP BIASCALC_SOURCE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP BIASCALC_SOURCE_DATE_RFC "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} ${saved_epoch})

# The program's objects as a package wants them, for the program, every
# library it is linked from and every other program linked from those
# (the tests'), once all are defined.
#
# They name no build path: their sources are recorded relative to the
# source and build trees (in the debug info, from which the build id is
# made; the installed program is stripped of the rest), so that two builds
# of the same sources in two places give the same bytes.
#
# Where a .deb can be made of them (Linux, linked dynamically, neither
# sanitized nor fuzzed, optimised as Debian compiles: -g -O2, the build
# types RelWithDebInfo and None) they are compiled and linked with Debian's
# flags, as dpkg-buildflags gives them for the target's architecture with
# every hardening feature that the maintainer's DEB_BUILD_MAINT_OPTIONS
# does not turn off: the stack protector, the C library's checked calls,
# format checks, relocations read-only and bound at start.  (Its own prefix
# maps are left out, unless those options ask for them: those above are
# the same, and quoted.)  A flag that the build has already, from CXXFLAGS
# and LDFLAGS (as a Debian package's build sets them, with CPPFLAGS in
# CXXFLAGS) or the build type, is not given twice.

# The Debian name of the target's architecture.
set(BIASCALC_DEB_ARCH ${CMAKE_SYSTEM_PROCESSOR})
if(BIASCALC_DEB_ARCH MATCHES "^(x86_64|AMD64|amd64)$")
  set(BIASCALC_DEB_ARCH amd64)
elseif(BIASCALC_DEB_ARCH MATCHES "^(aarch64|arm64|ARM64)$")
  set(BIASCALC_DEB_ARCH arm64)
elseif(BIASCALC_DEB_ARCH MATCHES "^i[3-6]86$")
  set(BIASCALC_DEB_ARCH i386)
endif()

# A build that a .deb can be made of, which the package test checks.
set(BIASCALC_DEB_BUILD OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT EMSCRIPTEN AND NOT BIASCALC_LINKED_STATIC
   AND NOT BIASCALC_SANITIZE AND NOT BIASCALC_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|None)$")
  set(BIASCALC_DEB_BUILD ON)
endif()
# The flags that the build has without the project's, which it does not
# give again.
string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
separate_arguments(given_compile UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
separate_arguments(given_link UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${config}}")
set(BIASCALC_PREFIX_MAPS -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
if(given_compile)
  list(REMOVE_ITEM BIASCALC_PREFIX_MAPS ${given_compile})
endif()

set(BIASCALC_DEBIAN_FLAGS OFF)
if(BIASCALC_DEB_BUILD)
  find_program(BIASCALC_DPKG_BUILDFLAGS dpkg-buildflags)
  if(BIASCALC_DPKG_BUILDFLAGS)
    set(BIASCALC_DEBIAN_FLAGS ON)
    # The maintainer's features after the project's, so that theirs win.
    set(hardening +all)
    set(reproducible -fixfilepath,-fixdebugpath)
    set(options)
    string(REGEX MATCHALL "[^ \t\n]+" words "$ENV{DEB_BUILD_MAINT_OPTIONS}")
    foreach(word ${words})
      if(word MATCHES "^(hardening|reproducible)=(.*)$")
        string(APPEND ${CMAKE_MATCH_1} ",${CMAKE_MATCH_2}")
      else()
        list(APPEND options ${word})
      endif()
    endforeach()
    list(APPEND options hardening=${hardening} reproducible=${reproducible})
    list(JOIN options " " options)
    # (The package test leaves lintian's tags of the features turned off.)
    set(BIASCALC_DEB_MAINT_OPTIONS "${options}")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${BIASCALC_DEB_ARCH}
                              "DEB_BUILD_MAINT_OPTIONS=${options}"
                              ${BIASCALC_DPKG_BUILDFLAGS} --get ${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                      COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(BIASCALC_DEB_${kind} UNIX_COMMAND "${flags}")
      if(kind STREQUAL "LDFLAGS")
        set(given ${given_link})
      else()
        set(given ${given_compile})
      endif()
      if(given AND BIASCALC_DEB_${kind})
        list(REMOVE_ITEM BIASCALC_DEB_${kind} ${given})
      endif()
    endforeach()
    set(compile ${BIASCALC_DEB_CPPFLAGS} ${BIASCALC_DEB_CXXFLAGS})
    set(link ${BIASCALC_DEB_LDFLAGS})
    foreach(line compile link)
      list(JOIN ${line} " " ${line})
      if(NOT ${line})
        set(${line} "none")
      endif()
    endforeach()
    message(STATUS "Debian's flags (${options}) beyond the build's own: "
                   "compiling ${compile}; linking ${link}")
  endif()
endif()

function(biascalc_package_flags target)
  get_target_property(done ${target} BIASCALC_PACKAGE_FLAGS)
  get_target_property(imported ${target} IMPORTED)
  if(done OR imported)
    return()
  endif()
  set_target_properties(${target} PROPERTIES BIASCALC_PACKAGE_FLAGS ON)
  target_compile_options(${target} PRIVATE ${BIASCALC_PREFIX_MAPS})
  if(BIASCALC_DEBIAN_FLAGS)
    target_compile_options(${target} PRIVATE ${BIASCALC_DEB_CPPFLAGS} ${BIASCALC_DEB_CXXFLAGS})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE ${BIASCALC_DEB_LDFLAGS})
    endif()
  endif()
  biascalc_own_libraries(${target} libs)
  foreach(lib ${libs})
    biascalc_package_flags(${lib})
  endforeach()
endfunction()
# The libraries that TARGET links that are built here (not an imported
# one, nor another's under an alias: GoogleTest's, in a cross build).
function(biascalc_own_libraries target out)
  set(own "")
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib ${libs})
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(NOT imported AND NOT aliased)
        list(APPEND own ${lib})
      endif()
    endif()
  endforeach()
  set(${out} ${own} PARENT_SCOPE)
endfunction()
# Whether TARGET links, at any depth, a library that has the flags.
function(biascalc_links_flagged target out)
  set(found OFF)
  biascalc_own_libraries(${target} libs)
  foreach(lib ${libs})
    get_target_property(done ${lib} BIASCALC_PACKAGE_FLAGS)
    if(NOT done)
      biascalc_links_flagged(${lib} done)
    endif()
    if(done)
      set(found ON)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
# The program, then every program linked from its libraries (the tests'):
# one set of flags for all, as a library compiled without PIE (the
# maintainer's hardening=-pie, or -all) goes into no program linked as PIE.
function(biascalc_package_flags_all)
  biascalc_package_flags(biascalc)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        biascalc_links_flagged(${t} linked)
        if(linked)
          biascalc_package_flags(${t})
        endif()
      endif()
    endforeach()
  endwhile()
endfunction()
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT EMSCRIPTEN)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL biascalc_package_flags_all)
endif()

# The program's objects compiled as Debian compiles a package's.  They name
# no build path: their sources are recorded relative to the source and
# build trees (in the debug info, from which the build id is made; the
# installed program is stripped of the rest), so that two builds of the
# same sources in two places give the same bytes.  And on Linux the C
# library checks the calls whose buffer sizes the compiler knows
# (_FORTIFY_SOURCE, which needs the optimiser).  For the program and every
# library it is linked from, once all are defined.
function(biascalc_package_flags target)
  get_target_property(done ${target} BIASCALC_PACKAGE_FLAGS)
  get_target_property(imported ${target} IMPORTED)
  if(done OR imported)
    return()
  endif()
  set_target_properties(${target} PROPERTIES BIASCALC_PACKAGE_FLAGS ON)
  target_compile_options(${target} PRIVATE
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_compile_options(${target} PRIVATE
      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib ${libs})
    if(TARGET ${lib})
      biascalc_package_flags(${lib})
    endif()
  endforeach()
endfunction()
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT EMSCRIPTEN)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL biascalc_package_flags biascalc)
endif()

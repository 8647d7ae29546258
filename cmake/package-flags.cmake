# The program's objects name no build path: their sources are recorded
# relative to the source and build trees (in the debug info, from which the
# build id is made; the installed program is stripped of the rest), so that
# two builds of the same sources in two places give the same bytes.  For the
# program and every library it is linked from, once all are defined.
function(biascalc_package_flags target)
  get_target_property(done ${target} BIASCALC_PACKAGE_FLAGS)
  get_target_property(imported ${target} IMPORTED)
  if(done OR imported)
    return()
  endif()
  set_target_properties(${target} PROPERTIES BIASCALC_PACKAGE_FLAGS ON)
  target_compile_options(${target} PRIVATE
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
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

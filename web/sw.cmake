# Writes the service worker (IN, sw.js.in) into SITE as sw.js, with the
# site's NAMES (separated by commas) and the SHA-256 of each, its cache named
# by a hash of them all; index.html is kept as the site's address, "./".
#   cmake -DSITE=DIR -DIN=FILE -DNAMES=a,b,... -P sw.cmake
string(REPLACE "," ";" files "${NAMES}")
set(hashes "")
set(FILES "")
foreach(f IN LISTS files)
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND hashes "${f} ${h}\n")
  if(f STREQUAL "index.html")
    set(f "./")
  endif()
  string(APPEND FILES "\n  ['${f}', '${h}'],")
endforeach()
string(APPEND FILES "\n")
string(SHA256 VERSION "${hashes}")
string(SUBSTRING "${VERSION}" 0 16 VERSION)
configure_file("${IN}" "${SITE}/sw.js" @ONLY)

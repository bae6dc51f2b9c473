# zlib, minizip and libjpeg-turbo as static cross-builds from scripts/setup.sh.
foreach(lib z minizip jpeg)
  if(NOT EXISTS "${VELMORA_DEPS_PREFIX}/lib/lib${lib}.a")
    message(FATAL_ERROR "lib${lib}.a is missing under ${VELMORA_DEPS_PREFIX}: run scripts/setup.sh first")
  endif()
endforeach()

add_library(velmora_zlib STATIC IMPORTED GLOBAL)
set_target_properties(velmora_zlib PROPERTIES IMPORTED_LOCATION "${VELMORA_DEPS_PREFIX}/lib/libz.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${VELMORA_DEPS_PREFIX}/include")
add_library(velmora_minizip STATIC IMPORTED GLOBAL)
set_target_properties(velmora_minizip PROPERTIES IMPORTED_LOCATION "${VELMORA_DEPS_PREFIX}/lib/libminizip.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${VELMORA_DEPS_PREFIX}/include/minizip"
                      INTERFACE_LINK_LIBRARIES velmora_zlib)
add_library(velmora_jpeg STATIC IMPORTED GLOBAL)
set_target_properties(velmora_jpeg PROPERTIES IMPORTED_LOCATION "${VELMORA_DEPS_PREFIX}/lib/libjpeg.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${VELMORA_DEPS_PREFIX}/include")

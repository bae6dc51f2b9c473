# Windows' own DLLs other than kernel32 are linked to be loaded at the first call into each
# (delay-load), not by the loader before the program starts. The loader then resolves only
# kernel32 and the C runtime's msvcrt, and cannot take a DLL of a system name from the program's
# folder (a download folder) while it resolves what those DLLs import in turn (Wine's shell32
# imports shcore, which is no KnownDLL there). base/system_library.cpp loads each DLL from the
# system folder.
#
# velmora_delayed_import_libraries(VAR dll...): VAR gets the delay-load import libraries of the
# DLLs, made at configure time from MinGW-w64's own import libraries
# (cmake/delayed_import_library.py), so the code calls the functions as before.
set(velmora_delayed_tool ${CMAKE_SOURCE_DIR}/cmake/delayed_import_library.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velmora_delayed_tool})

function(velmora_delayed_import_libraries var)
  set(dir ${CMAKE_BINARY_DIR}/delayed-imports)
  file(MAKE_DIRECTORY ${dir})
  find_library(VELMORA_IMPORT_LIBRARY_kernel32 NAMES libkernel32.a REQUIRED)
  set(arguments)
  set(libraries)
  set(stale FALSE)
  foreach(dll ${ARGN})
    find_library(VELMORA_IMPORT_LIBRARY_${dll} NAMES lib${dll}.a REQUIRED)
    list(APPEND arguments ${VELMORA_IMPORT_LIBRARY_${dll}}=${dll}.dll)
    set(delayed ${dir}/lib${dll}_delayed.a)
    list(APPEND libraries ${delayed})
    if(NOT EXISTS ${delayed} OR ${velmora_delayed_tool} IS_NEWER_THAN ${delayed})
      set(stale TRUE)
    endif()
  endforeach()
  # Made again only when the tool changed: a configure runs before every build.
  if(stale)
    execute_process(COMMAND ${Python3_EXECUTABLE} -B ${velmora_delayed_tool} --nm ${CMAKE_NM}
                            --cc ${CMAKE_C_COMPILER} --ar ${CMAKE_AR} --output-dir ${dir}
                            --static ${VELMORA_IMPORT_LIBRARY_kernel32} ${arguments}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not make the delay-load import libraries of ${ARGN}")
    endif()
  endif()
  set(${var} ${libraries} PARENT_SCOPE)
endfunction()

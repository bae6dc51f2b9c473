# Chooses the payload folder (the translators' files or the generated sample set) and checks it.
set(VELMORA_PAYLOAD_INPUTS
    translated/g00.zip translated/mirelo_chs.exe translated/Scene.pck translated/SiglusUniversalPatch.dll
    translated/Gameexe.dat translated/SiglusEnginePatch.ini stock/Scene.pck stock/Gameexe.dat)

if(VELMORA_PAYLOAD_DIR STREQUAL "")
  set(VELMORA_PAYLOAD "${CMAKE_BINARY_DIR}/sample-payload")
  message(STATUS "Payload: generating the sample set in ${VELMORA_PAYLOAD}")
  execute_process(COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/payload/tools/make_sample_payload.py"
                          "${VELMORA_PAYLOAD}" RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "Could not generate the sample payload in ${VELMORA_PAYLOAD}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${CMAKE_SOURCE_DIR}/payload/tools/make_sample_payload.py")
else()
  get_filename_component(VELMORA_PAYLOAD "${VELMORA_PAYLOAD_DIR}" ABSOLUTE)
endif()

message(STATUS "Payload inputs in ${VELMORA_PAYLOAD}:")
execute_process(COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/payload/tools/check_payload.py" "${VELMORA_PAYLOAD}"
                RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "The payload folder ${VELMORA_PAYLOAD} cannot be built in (see the file named above)")
endif()
foreach(input ${VELMORA_PAYLOAD_INPUTS})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VELMORA_PAYLOAD}/${input}")
endforeach()

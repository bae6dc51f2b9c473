# Chooses the payload folder (the translators' files or the generated sample set) and checks it.
include(${CMAKE_CURRENT_LIST_DIR}/PayloadInputs.cmake)

if(VELMORA_PAYLOAD_DIR STREQUAL "")
  set(VELMORA_PAYLOAD "${CMAKE_BINARY_DIR}/sample-payload")
  message(STATUS "Payload: generating the sample set in ${VELMORA_PAYLOAD}")
  execute_process(COMMAND ${Python3_EXECUTABLE} -B "${CMAKE_SOURCE_DIR}/payload/tools/make_sample_payload.py"
                          "${VELMORA_PAYLOAD}"
                          ${VELMORA_PAYLOAD_ENTRIES} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "Could not generate the sample payload in ${VELMORA_PAYLOAD}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${CMAKE_SOURCE_DIR}/payload/tools/make_sample_payload.py")
else()
  get_filename_component(VELMORA_PAYLOAD "${VELMORA_PAYLOAD_DIR}" ABSOLUTE)
endif()

message(STATUS "Payload inputs in ${VELMORA_PAYLOAD}:")
execute_process(COMMAND ${Python3_EXECUTABLE} -B "${CMAKE_SOURCE_DIR}/payload/tools/check_payload.py" "${VELMORA_PAYLOAD}"
                        ${VELMORA_PAYLOAD_ENTRIES}
                RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "The payload folder ${VELMORA_PAYLOAD} cannot be built in (see the problems listed above)")
endif()
foreach(input ${VELMORA_PAYLOAD_INPUTS})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VELMORA_PAYLOAD}/${input}")
endforeach()

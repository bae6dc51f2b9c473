# The eight payload inputs, in PayloadId order: the name the code knows each by and its file
# under the payload folder. This list is the only place they are named: the build generates the
# catalogue's id list (payload/inputs.inc) and the resource lines from it, and hands the names to
# the payload tools on their command lines. The entries are stored as resources 101 to 108.
set(VELMORA_PAYLOAD_ENTRIES
    PictureArchive=translated/g00.zip
    TranslatedExecutable=translated/mirelo_chs.exe
    TranslatedScene=translated/Scene.pck
    SupportLibrary=translated/SiglusUniversalPatch.dll
    TranslatedConfig=translated/Gameexe.dat
    SupportSettings=translated/SiglusEnginePatch.ini
    StockScene=stock/Scene.pck
    StockConfig=stock/Gameexe.dat)
set(VELMORA_PAYLOAD_FIRST_RESOURCE 101)

# VELMORA_PAYLOAD_INPUTS: the file names alone, in the same order.
set(VELMORA_PAYLOAD_INPUTS)
foreach(entry ${VELMORA_PAYLOAD_ENTRIES})
  string(REGEX REPLACE "^[^=]*=" "" input "${entry}")
  list(APPEND VELMORA_PAYLOAD_INPUTS "${input}")
endforeach()

# Run as a script (cmake -P cmake/PayloadInputs.cmake) it prints the entries, one a line, for the
# release command, which checks a payload folder before it configures anything.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  string(REPLACE ";" "\n" lines "${VELMORA_PAYLOAD_ENTRIES}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${lines}")
endif()

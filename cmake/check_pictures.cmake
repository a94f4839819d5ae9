# The pictures test: runs the pictures program into a fresh folder and
# compares every SVG file it writes with the copy in doc/pictures/, which
# doc/pictures.md shows.  A difference means the routines drawn no longer
# answer as pictured: look at the new drawing and, when it is right, copy
# it over the old one (the message says how).
#
# Run as: cmake -DPROGRAM=<pictures> -DWORK=<folder> -DPICTURES=<doc/pictures>
#              -P check_pictures.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/svg ${WORK}/ws)
execute_process(COMMAND ${PROGRAM} ${WORK}/svg ${WORK}/ws RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the pictures program failed (${rc}):\n${out}\n${err}")
endif()
file(GLOB made RELATIVE ${WORK}/svg ${WORK}/svg/*.svg)
file(GLOB kept RELATIVE ${PICTURES} ${PICTURES}/*.svg)
list(SORT made)
list(SORT kept)
if(NOT made STREQUAL kept)
  message(FATAL_ERROR "the program writes ${made}, doc/pictures/ holds ${kept}")
endif()
set(differ "")
foreach(f IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/svg/${f} ${PICTURES}/${f}
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differ ${f})
  endif()
endforeach()
if(differ)
  message(FATAL_ERROR "these pictures differ from doc/pictures/: ${differ}\n"
                      "the new ones are in ${WORK}/svg; when they are right, copy them to "
                      "${PICTURES}/")
endif()
message(STATUS "every picture is as in doc/pictures/")

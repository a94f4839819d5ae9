# Checks that the seams of the source tree point down: the folders named in
# FORBIDDEN below are never included from the folder on the left.  The
# engine reaches the layers built on it only through tabledb/hooks.hpp, and
# geometry/ sits on the base library and the C-interface frame alone.
#
# Run as: cmake -DSOURCE_DIR=<tree> -P check_seams.cmake
cmake_policy(SET CMP0057 NEW)  # IN_LIST
set(rules
    "tabledb:relate/|index/|dbi/|tablecmds/|exchange/|coverage/|generalize/|centerline/"
    "geometry:featurefiles/|tabledb/|coverage/|expr/|index/|tablecmds/|relate/|dbi/|exchange/|generalize/|centerline/")
# Crossings known and still to be removed ("file: included header"): they
# are reported but do not fail; any other crossing fails.  None at present.
set(known)
set(violations "")
set(tolerated "")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.hpp)
  foreach(src IN LISTS sources)
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden})")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${src})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      if("${rel}: ${header}" IN_LIST known)
        list(APPEND tolerated "${rel}: ${header}")
      else()
        list(APPEND violations "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  string(REPLACE ";" "\n  " text "${violations}")
  message(FATAL_ERROR "includes against the seams:\n  ${text}")
endif()
if(tolerated)
  string(REPLACE ";" "\n  " text "${tolerated}")
  message(STATUS "known crossings still to be removed:\n  ${text}")
endif()
message(STATUS "seams point down")

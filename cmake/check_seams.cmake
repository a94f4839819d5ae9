# Checks that the seams of the source tree point down: the folders named in
# FORBIDDEN below are never included from the folder on the left.  The
# engine reaches the layers built on it only through tabledb/hooks.hpp, and
# geometry/ sits on the base library and the C-interface frame alone.
#
# Run as: cmake -DSOURCE_DIR=<tree> -P check_seams.cmake
set(rules
    "tabledb:relate/|index/|dbi/|tablecmds/|exchange/|coverage/|generalize/|centerline/"
    "geometry:featurefiles/|tabledb/|coverage/|expr/|index/|tablecmds/|relate/|dbi/|exchange/|generalize/|centerline/")
set(violations "")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.hpp)
  foreach(src IN LISTS sources)
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden})")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${src})
      list(APPEND violations "${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(violations)
  string(REPLACE ";" "\n  " text "${violations}")
  message(FATAL_ERROR "includes against the seams:\n  ${text}")
endif()
message(STATUS "seams point down")

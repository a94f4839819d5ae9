# The export test of the shared library.  Four checks, each naming what it
# finds:
#  1. the dynamic symbol table holds exactly the routines the public headers
#     declare with QXF_API (LIST, made from the headers): the linker map and
#     the headers agree;
#  2. nothing is exported that the export list (EXPORTS, "Part<TAB>name" a
#     line) does not name;
#  3. every routine of the export list that the library defines (a strong
#     function symbol of one of its objects, exported or hidden) is
#     exported: a listed routine is never built and kept internal, so a
#     Part whose routines are half exported fails by name.  Weak
#     placeholders of routines still to be built do not count;
#  4. every listed routine of each Part named in COMPLETE (one Part a line;
#     "#" starts a comment) is exported: a Part once whole stays whole.
# A Part that is not built yet, or is being built, has no routine in the
# library and breaks nothing.
cmake_policy(SET CMP0057 NEW)  # IN_LIST

execute_process(COMMAND nm -D --defined-only ${LIB} OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(exported "")
foreach(line IN LISTS nm_lines)
  if(line MATCHES "^[0-9a-fA-F]* ([A-Za-z]) ([^ @]+)")
    if(NOT CMAKE_MATCH_1 STREQUAL "A")
      list(APPEND exported ${CMAKE_MATCH_2})
    endif()
  endif()
endforeach()

# Strong definitions of functions in the library's objects (OBJECTS names
# a file that lists them, one a line); a weak placeholder shows as W there.
file(STRINGS ${OBJECTS} objects)
execute_process(COMMAND nm --defined-only ${objects} OUTPUT_VARIABLE all_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on the objects of the library")
endif()
string(REPLACE "\n" ";" all_lines "${all_out}")
set(defined "")
foreach(line IN LISTS all_lines)
  if(line MATCHES "^[0-9a-fA-F]* T ([^ @.]+)$")
    list(APPEND defined ${CMAKE_MATCH_1})
  endif()
endforeach()

file(STRINGS ${LIST} declared)

file(STRINGS ${EXPORTS} export_lines)
set(listed "")
set(parts "")
foreach(line IN LISTS export_lines)
  if(line MATCHES "^([^\t]+)\t([^\t]+)$")
    list(APPEND listed ${CMAKE_MATCH_2})
    set(part ${CMAKE_MATCH_1})
    string(REPLACE "." "_" key ${part})
    list(APPEND part_${key} ${CMAKE_MATCH_2})
  endif()
endforeach()

set(failures "")

# The names of list `from` that list `among` does not hold, into `out`.
function(names_not_in out from among)
  set(result "")
  foreach(n IN LISTS ${from})
    if(NOT n IN_LIST ${among})
      list(APPEND result ${n})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# 1. headers and symbol table agree.
names_not_in(missing declared exported)
names_not_in(extra exported declared)
if(missing OR extra)
  list(APPEND failures "declared in the headers but not exported: [${missing}]; exported but not declared: [${extra}]")
endif()

# 2. nothing outside the export list.
names_not_in(unlisted exported listed)
if(unlisted)
  list(APPEND failures "exported but not in the export list: [${unlisted}]")
endif()

# 3. a listed routine that is built is exported.
set(built_listed "")
foreach(n IN LISTS defined)
  if(n IN_LIST listed)
    list(APPEND built_listed ${n})
  endif()
endforeach()
names_not_in(hidden built_listed exported)
if(hidden)
  list(APPEND failures "listed and built but kept internal: [${hidden}]")
endif()

# 4. the Parts recorded as complete.
if(DEFINED COMPLETE AND EXISTS ${COMPLETE})
  file(STRINGS ${COMPLETE} complete_lines)
  foreach(line IN LISTS complete_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" part)
    if(part STREQUAL "")
      continue()
    endif()
    string(REPLACE "." "_" key ${part})
    if(NOT DEFINED part_${key})
      list(APPEND failures "complete Part ${part} has no routine in the export list")
      continue()
    endif()
    names_not_in(absent part_${key} exported)
    if(absent)
      list(APPEND failures "Part ${part} is recorded complete but does not export: [${absent}]")
    endif()
  endforeach()
endif()

if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "export mismatch:\n  ${text}")
endif()
list(LENGTH declared nd)
message(STATUS "${nd} routines exported, all in the export list and none listed kept internal")

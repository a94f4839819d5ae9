# The export test of the shared library.  Three checks, each naming what it
# finds:
#  1. the dynamic symbol table holds exactly the routines the public headers
#     declare with QXF_API (LIST, made from the headers): the linker map and
#     the headers agree;
#  2. the exported routines are exactly those of the export list (EXPORTS,
#     "header<TAB>routine" a line), both ways: nothing is exported that the
#     list does not name, and no listed routine is missing or kept internal;
#  3. each listed routine is declared in the public header its line names
#     (HEADER_DIR), so that the list reads as the interface's table of
#     contents, header by header.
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

file(STRINGS ${LIST} declared)

file(STRINGS ${EXPORTS} export_lines)
set(listed "")
set(failures "")
set(misplaced "")
foreach(line IN LISTS export_lines)
  if(NOT line MATCHES "^([^\t]+)\t([^\t]+)$")
    list(APPEND failures "export list line not of the form header<TAB>routine: \"${line}\"")
    continue()
  endif()
  set(header ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  list(APPEND listed ${name})
  if(NOT DEFINED names_${header})
    set(names_${header} "")
    if(EXISTS ${HEADER_DIR}/${header})
      file(STRINGS ${HEADER_DIR}/${header} decls REGEX "^[ \t]*QXF_API[ \t]")
      foreach(d IN LISTS decls)
        if(d MATCHES "QXF_API[^(]*[ *&]([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
          list(APPEND names_${header} ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
  endif()
  if(NOT name IN_LIST names_${header})
    list(APPEND misplaced "${name} (${header})")
  endif()
endforeach()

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

# 2. the export list, both ways.
names_not_in(unlisted exported listed)
if(unlisted)
  list(APPEND failures "exported but not in the export list: [${unlisted}]")
endif()
names_not_in(absent listed exported)
if(absent)
  list(APPEND failures "in the export list but not exported: [${absent}]")
endif()

# 3. each routine under its own header.
if(misplaced)
  list(APPEND failures "not declared with QXF_API in the header the export list names: [${misplaced}]")
endif()

if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "export mismatch:\n  ${text}")
endif()
list(LENGTH declared nd)
message(STATUS "${nd} routines exported, exactly those of the export list, each under its header")

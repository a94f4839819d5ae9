# line_ops_bench compares weeding and clipping with GEOS.
find_library(QX_GEOS_C_BENCH geos_c)
if(TARGET line_ops_bench)
  if(QX_GEOS_C_BENCH)
    target_link_libraries(line_ops_bench PRIVATE ${QX_GEOS_C_BENCH})
  else()
    set_target_properties(line_ops_bench PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()

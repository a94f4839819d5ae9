# SQLite for bench/expr_bench.cpp: the comparison side of the expression
# benchmark.  Without SQLite the benchmark is left out of the default build.
if(TARGET expr_bench)
  find_library(QX_SQLITE3 sqlite3)
  find_path(QX_SQLITE3_INCLUDE sqlite3.h)
  if(QX_SQLITE3 AND QX_SQLITE3_INCLUDE)
    target_include_directories(expr_bench PRIVATE ${QX_SQLITE3_INCLUDE})
    target_link_libraries(expr_bench PRIVATE ${QX_SQLITE3})
  else()
    set_target_properties(expr_bench PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endif()

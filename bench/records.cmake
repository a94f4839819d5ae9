# SQLite for bench/records_bench.cpp: the comparison side of the record
# benchmarks (one-transaction inserts and a full scan of the same rows).
# Without the library the benchmark is left out of the default build.
if(TARGET records_bench)
  get_property(done GLOBAL PROPERTY QX_RECORDS_BENCH_SQLITE)
  if(NOT done)
    set_property(GLOBAL PROPERTY QX_RECORDS_BENCH_SQLITE TRUE)
    find_library(QX_SQLITE3 sqlite3)
    find_path(QX_SQLITE3_INCLUDE sqlite3.h)
    if(QX_SQLITE3 AND QX_SQLITE3_INCLUDE)
      target_include_directories(records_bench PRIVATE ${QX_SQLITE3_INCLUDE})
      target_link_libraries(records_bench PRIVATE ${QX_SQLITE3})
      target_compile_definitions(records_bench PRIVATE QX_BENCH_SQLITE)
    else()
      set_target_properties(records_bench PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  endif()
endif()

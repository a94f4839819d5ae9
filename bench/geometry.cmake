# GEOS for bench/geometry_bench.cpp: the comparison side of the geometry
# benchmarks.  Safe to include more than once and before or without the
# benchmark target (it then does nothing).
if(TARGET geometry_bench)
  get_property(done GLOBAL PROPERTY QX_GEOMETRY_BENCH_GEOS)
  if(NOT done)
    set_property(GLOBAL PROPERTY QX_GEOMETRY_BENCH_GEOS TRUE)
    find_program(QX_GEOS_CONFIG geos-config)
    if(QX_GEOS_CONFIG)
      execute_process(COMMAND ${QX_GEOS_CONFIG} --cflags OUTPUT_VARIABLE geos_cflags
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${QX_GEOS_CONFIG} --clibs OUTPUT_VARIABLE geos_clibs
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(geos_cflags)
      separate_arguments(geos_clibs)
      target_compile_options(geometry_bench PRIVATE ${geos_cflags})
      target_link_libraries(geometry_bench PRIVATE ${geos_clibs})
      target_compile_definitions(geometry_bench PRIVATE QX_BENCH_GEOS)
    else()
      find_library(QX_GEOS_C geos_c)
      if(QX_GEOS_C)
        target_link_libraries(geometry_bench PRIVATE ${QX_GEOS_C})
        target_compile_definitions(geometry_bench PRIVATE QX_BENCH_GEOS)
      endif()
    endif()
  endif()
endif()

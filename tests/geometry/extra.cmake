# GEOS's C API, the reference the geometry tests compare against (test-only).
find_program(QX_GEOS_CONFIG geos-config)
if(QX_GEOS_CONFIG)
  execute_process(COMMAND ${QX_GEOS_CONFIG} --cflags OUTPUT_VARIABLE geos_cflags
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${QX_GEOS_CONFIG} --clibs OUTPUT_VARIABLE geos_clibs
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(geos_cflags)
  separate_arguments(geos_clibs)
  target_compile_options(${target} PRIVATE ${geos_cflags})
  target_link_libraries(${target} PRIVATE ${geos_clibs})
else()
  find_library(QX_GEOS_C geos_c REQUIRED)
  target_link_libraries(${target} PRIVATE ${QX_GEOS_C})
endif()

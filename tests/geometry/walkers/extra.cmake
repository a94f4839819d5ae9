# test_geometry_walkers compares dissolved regions with GEOS unions (test-only).
find_library(QX_GEOS_C geos_c REQUIRED)
target_link_libraries(${target} PRIVATE ${QX_GEOS_C})

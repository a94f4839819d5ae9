# test_geometry_ops compares weeding and clipping with GEOS (test-only).
find_library(QX_GEOS_C geos_c REQUIRED)
target_link_libraries(${target} PRIVATE ${QX_GEOS_C})

# CGAL's straight skeleton, the reference the centerline quality test measures
# against (test-only, header-only with GMP and MPFR); without it the test
# skips with a reason.
find_path(QX_CGAL_SKELETON CGAL/create_straight_skeleton_2.h)
find_library(QX_GMP gmp)
find_library(QX_MPFR mpfr)
if(QX_CGAL_SKELETON AND QX_GMP AND QX_MPFR)
  target_compile_definitions(${target} PRIVATE QX_HAVE_CGAL)
  target_include_directories(${target} PRIVATE ${QX_CGAL_SKELETON})
  target_link_libraries(${target} PRIVATE ${QX_GMP} ${QX_MPFR})
endif()

#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v nm >/dev/null || need+=(binutils)
# test-only: the install test builds a host with pkg-config
command -v pkg-config >/dev/null || need+=(pkgconf)
# test-only: geometry results are compared with GEOS
command -v geos-config >/dev/null || need+=(libgeos-dev)
# test-only: dBASE files are checked against independent readers and writers
command -v dbfdump >/dev/null || need+=(shapelib)
/usr/bin/python3 -c 'import dbfread' 2>/dev/null || need+=(python3-dbfread)
# test-only: shapefiles are checked against shapelib and pyshp; the shapefile
# benchmark runs shapelib's C library side by side
command -v shpdump >/dev/null || need+=(shapelib)
[ -e /usr/include/shapefil.h ] || need+=(libshp-dev)
/usr/bin/python3 -c 'import shapefile' 2>/dev/null || need+=(python3-pyshp)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
# build: the SQLite provider module (dbi/sqlite/) links libsqlite3; the
# benchmarks run SQLite side by side
[ -e /usr/include/sqlite3.h ] || need+=(libsqlite3-dev)
# bench-only: the record-listing benchmark runs the sqlite3 shell side by side
command -v sqlite3 >/dev/null || need+=(sqlite3)
# bench-only: the generalisation benchmarks run CGAL's polyline simplification
# and shape regularisation side by side
[ -e /usr/include/CGAL/Polyline_simplification_2/simplify.h ] || need+=(libcgal-dev)
# bench- and test-only: centerlines are compared with CGAL's straight skeleton
[ -e /usr/include/CGAL/create_straight_skeleton_2.h ] || need+=(libcgal-dev)
# bench-only: the index benchmarks run LMDB side by side
[ -e /usr/include/lmdb.h ] || need+=(liblmdb-dev)
# fuzz-only: the fuzz targets of tests/fuzz are built with clang and libFuzzer
command -v clang++ >/dev/null || need+=(clang)
dpkg -s libfuzzer-14-dev >/dev/null 2>&1 || need+=(libfuzzer-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi

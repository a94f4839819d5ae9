# The install test: installs the build into a fresh prefix, checks what
# lies there (the three libraries, the headers under one include root, the
# pkg-config files and the CMake package with its targets, no RUNPATH into
# the build tree), then builds each example host program against the
# prefix twice, with pkg-config and with find_package(qxfeat), and runs
# them, checking that each says it finished: first_host with qxfeat alone
# (module qxfeat, target qxfeat::qxfeat), second_host with the SQLite
# provider (module qxdbi_sqlite, target qxfeat::qxdbi_sqlite).
#
# Run as: cmake -DBUILD_DIR=<build> -DWORK=<folder> -DHOST=<first host .c>
#              -DSECOND_HOST=<second host .c> -DLIBDIR=<lib dir name>
#              -DC_COMPILER=<cc> [-DEXTRA_FLAGS=<flags>] -P check_install.cmake
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(f ${LIBDIR}/libqxfeat.so ${LIBDIR}/libqxbase.so ${LIBDIR}/libqxdbi_sqlite.so
          include/qxfeat/qxfeat.h include/qxfeat/export.h include/qxfeat/generalize.h
          include/qxbase/qxbase.h include/qxbase/bits.h include/qxbase/messages.h
          include/qxdbi/sqlite.h ${LIBDIR}/pkgconfig/qxfeat.pc ${LIBDIR}/pkgconfig/qxbase.pc
          ${LIBDIR}/pkgconfig/qxdbi_sqlite.pc ${LIBDIR}/cmake/qxfeat/qxfeatConfig.cmake)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

foreach(lib qxfeat qxbase qxdbi_sqlite)
  run(readelf -d ${prefix}/${LIBDIR}/lib${lib}.so)
  string(FIND "${run_out}" "${BUILD_DIR}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "lib${lib}.so keeps a RUNPATH into the build tree:\n${run_out}")
  endif()
endforeach()

set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")

# Each host built with pkg-config and with find_package, and run.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
function(check_host name source module target)
  run(pkg-config --cflags --libs ${module})
  string(STRIP "${run_out}" pc_flags)
  separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
  run(${C_COMPILER} ${extra} ${source} ${pc_flags} -o ${WORK}/${name}_pkgconfig)
  run(${WORK}/${name}_pkgconfig ${WORK}/${name}-ws-pkgconfig)
  if(NOT run_out MATCHES "every step worked")
    message(FATAL_ERROR "${name} built with pkg-config did not finish:\n${run_out}")
  endif()

  set(project ${WORK}/${name}-project)
  file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(host C)
find_package(qxfeat 0.1 REQUIRED)
add_executable(host ${source})
target_link_libraries(host PRIVATE ${target})
")
  run(${CMAKE_COMMAND} -S ${project} -B ${project}/build -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${EXTRA_FLAGS}"
      "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
  run(${CMAKE_COMMAND} --build ${project}/build)
  run(${project}/build/host ${WORK}/${name}-ws-package)
  if(NOT run_out MATCHES "every step worked")
    message(FATAL_ERROR "${name} built with find_package did not finish:\n${run_out}")
  endif()
endfunction()

check_host(first_host ${HOST} qxfeat qxfeat::qxfeat)
check_host(second_host ${SECOND_HOST} qxdbi_sqlite qxfeat::qxdbi_sqlite)
message(STATUS "installed, and both hosts built both ways run")

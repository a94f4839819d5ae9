# The install test: installs the build into a fresh prefix, checks what
# lies there (both libraries, the headers under one include root, the
# pkg-config files and the CMake package, no RUNPATH into the build tree),
# then builds the example host program against the prefix twice, with
# pkg-config and with find_package(qxfeat), and runs both.
#
# Run as: cmake -DBUILD_DIR=<build> -DWORK=<folder> -DHOST=<host .c>
#              -DLIBDIR=<lib dir name> -DC_COMPILER=<cc> [-DEXTRA_FLAGS=<flags>]
#              -P check_install.cmake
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

foreach(f ${LIBDIR}/libqxfeat.so ${LIBDIR}/libqxbase.so include/qxfeat/qxfeat.h
          include/qxfeat/export.h include/qxbase/messages.h ${LIBDIR}/pkgconfig/qxfeat.pc
          ${LIBDIR}/pkgconfig/qxbase.pc ${LIBDIR}/cmake/qxfeat/qxfeatConfig.cmake)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

foreach(lib qxfeat qxbase)
  run(readelf -d ${prefix}/${LIBDIR}/lib${lib}.so)
  string(FIND "${run_out}" "${BUILD_DIR}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "lib${lib}.so keeps a RUNPATH into the build tree:\n${run_out}")
  endif()
endforeach()

set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")

# pkg-config.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run(pkg-config --cflags --libs qxfeat)
string(STRIP "${run_out}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run(${C_COMPILER} ${extra} ${HOST} ${pc_flags} -o ${WORK}/host_pkgconfig)
run(${WORK}/host_pkgconfig ${WORK}/ws-pkgconfig)
if(NOT run_out MATCHES "every step worked")
  message(FATAL_ERROR "the host built with pkg-config did not finish:\n${run_out}")
endif()

# find_package.
file(WRITE ${WORK}/project/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(host C)
find_package(qxfeat 0.1 REQUIRED)
add_executable(host ${HOST})
target_link_libraries(host PRIVATE qxfeat::qxfeat)
")
run(${CMAKE_COMMAND} -S ${WORK}/project -B ${WORK}/project/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${EXTRA_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK}/project/build)
run(${WORK}/project/build/host ${WORK}/ws-package)
if(NOT run_out MATCHES "every step worked")
  message(FATAL_ERROR "the host built with find_package did not finish:\n${run_out}")
endif()
message(STATUS "installed, and the host built both ways runs")

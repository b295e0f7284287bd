# Installs the build into a folder of its own and builds tools/palvex against
# it as an outside program would (find_package(Palvex), installed headers
# only), then runs that host: its version, and the tree of a fixture.
#   BUILD_DIR  the build to install    HOST  tools/palvex    WORK_DIR  scratch
#   CXX, FLAGS  compiler and flags     VERSION  the library version
#   FIXTURE  a PRC file    EXPECTED  the tree the host prints for it
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
run(${CMAKE_COMMAND} -S "${HOST}" -B "${WORK_DIR}/build" -G Ninja
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
# Nothing of the source tree may reach the host's compile: no tests/ and no
# uninstalled source folder on an include path.
file(STRINGS "${WORK_DIR}/build/build.ninja" ninja)
foreach(line IN LISTS ninja)
  if(line MATCHES "(-I|-isystem )[^ ]*/(tests|src|platform|tools/palvex)( |$)")
    message(FATAL_ERROR "the host compiles with a source folder on its path: ${line}")
  endif()
endforeach()
set(ENV{LD_LIBRARY_PATH} "${prefix}/lib")
run("${WORK_DIR}/build/palvex" --version)
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT run_output MATCHES "(^|\n)palvex ${version_pattern}\n")
  message(FATAL_ERROR "the installed host printed '${run_output}', not 'palvex ${VERSION}'")
endif()
run("${WORK_DIR}/build/palvex" "${FIXTURE}")
file(READ "${EXPECTED}" want)
if(NOT run_output STREQUAL want)
  message(FATAL_ERROR "the installed host printed\n${run_output}\nnot\n${want}")
endif()

# Installs the build into a folder of its own, checks what it holds, then
# builds and runs the outside consumer against it twice: through
# find_package(Palvex) and through pkg-config.
#   BUILD_DIR  the build to install     CONSUMER  the consumer's sources
#   WORK_DIR   scratch folder           CXX, FLAGS  compiler and its flags
#   VERSION    what the consumer must print after "palvex "
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_version output how)
  # The library's load and unload lines frame the program's own.
  string(REPLACE "." "\\." version_pattern "${VERSION}")
  if(NOT output MATCHES "(^|\n)palvex ${version_pattern}\n")
    message(FATAL_ERROR "the consumer built with ${how} printed '${output}', not a line 'palvex ${VERSION}'")
  endif()
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

foreach(library palvex rkgeom rkfontmgr)
  if(NOT EXISTS "${prefix}/lib/lib${library}.so")
    message(FATAL_ERROR "lib${library}.so is not installed")
  endif()
endforeach()
foreach(header rkgeom/core/RkgArray.h rkgeom/stream/RkgSerialization.h base/RkString.h session/RkStepSession.h
               fontmgr/RkFontMgr.h)
  if(NOT EXISTS "${prefix}/include/palvex/${header}")
    message(FATAL_ERROR "${header} is not installed")
  endif()
endforeach()
file(GLOB_RECURSE headers "${prefix}/include/*")
foreach(header IN LISTS headers)
  file(STRINGS "${header}" occt REGEX "#[ \t]*include[ \t]*[<\"][^>\"]+\\.hxx[>\"]")
  if(occt OR header MATCHES "/occt/")
    message(FATAL_ERROR "${header} brings OpenCASCADE into the installed headers")
  endif()
endforeach()

separate_arguments(flag_list UNIX_COMMAND "${FLAGS}")
run(${CMAKE_COMMAND} -S "${CONSUMER}" -B "${WORK_DIR}/cmake-consumer" -G Ninja
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/cmake-consumer")
run("${WORK_DIR}/cmake-consumer/consumer")
expect_version("${run_output}" "find_package(Palvex)")

set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
run(pkg-config --cflags --libs palvex)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
run("${CXX}" ${flag_list} "${CONSUMER}/main.cpp" -o "${WORK_DIR}/pc-consumer" ${pc_flags})
set(ENV{LD_LIBRARY_PATH} "${prefix}/lib")
run("${WORK_DIR}/pc-consumer")
expect_version("${run_output}" "pkg-config")

# Installs the build into a folder of its own, checks what it holds, then
# builds and runs the outside consumer against it: through find_package(Palvex)
# without a C++ standard of its own and with a newer one, and through
# pkg-config with the consumer's own -std (C++23, spelt 2b for Clang 14), which the
# package must not override.
#   BUILD_DIR  the build to install     CONSUMER  the consumer's sources
#   WORK_DIR   scratch folder           CXX, FLAGS  compiler and its flags
#   VERSION    what the consumer must print after "palvex "
#   FIXTURE    a PRC file the consumer reads
#   EXPECTED   what the consumer prints for it after the version line
#   README     the README, whose read example must build and list the roots
#   SOURCE_DIR the library's sources, whose fault-hook headers must stay out
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
  set(run_error "${err}" PARENT_SCOPE)
endfunction()

# Standard output is the consumer's alone: the version line, then the roots.
file(READ "${EXPECTED}" expected_roots)
function(expect_consumer_output program how)
  run("${program}" "${FIXTURE}")
  if(NOT run_output STREQUAL "palvex ${VERSION}\n${expected_roots}")
    message(FATAL_ERROR "the consumer built with ${how} printed\n'${run_output}'\nnot\n"
                        "'palvex ${VERSION}\n${expected_roots}'")
  endif()
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

# Each library under its versioned file name, with that name as its SONAME,
# and the development link beside it.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" soversion "${VERSION}")
find_program(OBJDUMP objdump REQUIRED)
foreach(library palvex rkgeom rkfontmgr)
  foreach(file lib${library}.so lib${library}.so.${soversion} lib${library}.so.${VERSION})
    if(NOT EXISTS "${prefix}/lib/${file}")
      message(FATAL_ERROR "${file} is not installed")
    endif()
  endforeach()
  run("${OBJDUMP}" -p "${prefix}/lib/lib${library}.so.${VERSION}")
  if(NOT run_output MATCHES "SONAME +lib${library}\\.so\\.${soversion}\n")
    message(FATAL_ERROR "lib${library} has no SONAME lib${library}.so.${soversion}:\n${run_output}")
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

# The installed headers hold no fault hook: neither a fault-hook header nor
# the declaration of one of their hooks (a hook left behind in a product
# header).
set(include_dir "${prefix}/include/palvex")
file(GLOB_RECURSE fault_hook_headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*FaultHooks.h"
     "${SOURCE_DIR}/platform/*FaultHooks.h")
set(fault_hooks)
foreach(hook_header IN LISTS fault_hook_headers)
  file(STRINGS "${SOURCE_DIR}/${hook_header}" declarations REGEX "PALVEX_API")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*[ \t]*\\(" hook "${declaration}")
    string(REGEX REPLACE "[ \t]*\\($" "" hook "${hook}")
    list(APPEND fault_hooks "${hook}")
  endforeach()
endforeach()
if(NOT fault_hooks)
  message(FATAL_ERROR "no fault hook found under ${SOURCE_DIR}: the check below would check nothing")
endif()
file(GLOB_RECURSE installed_headers RELATIVE "${include_dir}" "${include_dir}/*")
foreach(header IN LISTS installed_headers)
  if(header MATCHES "FaultHooks\\.h$")
    message(FATAL_ERROR "the fault-hook header ${header} is installed")
  endif()
  file(STRINGS "${include_dir}/${header}" lines)
  foreach(hook IN LISTS fault_hooks)
    if(lines MATCHES "(^|[^A-Za-z0-9_])${hook}[ \t]*\\(")
      message(FATAL_ERROR "the installed ${header} declares the fault hook ${hook}")
    endif()
  endforeach()
  # Closed under includes: whatever an installed header includes is installed.
  file(STRINGS "${include_dir}/${header}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT EXISTS "${include_dir}/${included}")
      message(FATAL_ERROR "the installed ${header} includes \"${included}\", which is not installed "
                          "(a header that changed its includes since the configure wants a new one)")
    endif()
  endforeach()
endforeach()

# Every installed header compiles against the installed package alone, all of
# them in one source built through find_package(Palvex): a source per header
# took over a minute.
set(header_check "${WORK_DIR}/header-check")
set(all_headers)
foreach(header IN LISTS installed_headers)
  string(APPEND all_headers "#include \"${header}\"\n")
endforeach()
file(WRITE "${header_check}/all_headers.cpp" "${all_headers}")
file(WRITE "${header_check}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(palvex_header_check LANGUAGES CXX)
find_package(Palvex CONFIG REQUIRED)
add_library(header_check OBJECT all_headers.cpp)
target_link_libraries(header_check PRIVATE Palvex::palvex)
")
run(${CMAKE_COMMAND} -S "${header_check}" -B "${header_check}/build" -G Ninja
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build "${header_check}/build")

# The host: installed as bin/palvex, it finds its libraries without help.
if(NOT EXISTS "${prefix}/bin/palvex")
  message(FATAL_ERROR "bin/palvex is not installed")
endif()
unset(ENV{LD_LIBRARY_PATH})
run("${prefix}/bin/palvex" --version)
if(NOT run_output STREQUAL "palvex ${VERSION}\n")
  message(FATAL_ERROR "the installed bin/palvex printed '${run_output}', not 'palvex ${VERSION}'")
endif()

separate_arguments(flag_list UNIX_COMMAND "${FLAGS}")
foreach(standard default 23)
  set(build "${WORK_DIR}/cmake-consumer-${standard}")
  set(standard_args)
  if(NOT standard STREQUAL "default")
    set(standard_args "-DCMAKE_CXX_STANDARD=${standard}")
  endif()
  run(${CMAKE_COMMAND} -S "${CONSUMER}" -B "${build}" -G Ninja ${standard_args}
      "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}"
      "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
  run(${CMAKE_COMMAND} --build "${build}")
  expect_consumer_output("${build}/consumer" "find_package(Palvex), C++ standard ${standard}")
endforeach()
# The package asks for C++20 at least, never less than the consumer chose.
file(STRINGS "${WORK_DIR}/cmake-consumer-23/build.ninja" flags_23 REGEX "FLAGS = ")
if(NOT flags_23 MATCHES "-std=(c|gnu)\\+\\+(23|2b)" OR flags_23 MATCHES "-std=(c|gnu)\\+\\+20")
  message(FATAL_ERROR "a consumer asking for C++23 compiles with: ${flags_23}")
endif()

set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
run(pkg-config --cflags palvex)
separate_arguments(pc_cflags UNIX_COMMAND "${run_output}")
if(pc_cflags MATCHES "-std=")
  message(FATAL_ERROR "palvex.pc sets the consumer's language standard: ${pc_cflags}")
endif()
run(pkg-config --libs palvex)
separate_arguments(pc_libs UNIX_COMMAND "${run_output}")
run("${CXX}" ${flag_list} -std=c++2b "${CONSUMER}/main.cpp" -o "${WORK_DIR}/pc-consumer" ${pc_cflags} ${pc_libs})
# An older standard is refused at the first installed header, by name.
execute_process(COMMAND "${CXX}" -std=c++17 -fsyntax-only "${CONSUMER}/main.cpp" ${pc_cflags}
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(rc EQUAL 0 OR NOT err MATCHES "need C\\+\\+20 or newer")
  message(FATAL_ERROR "a C++17 compile of the consumer did not stop at the standard check:\n${err}")
endif()
set(ENV{LD_LIBRARY_PATH} "${prefix}/lib")
expect_consumer_output("${WORK_DIR}/pc-consumer" "pkg-config")

# The README's read example, as a reader would copy it, through pkg-config.
file(READ "${README}" readme)
string(FIND "${readme}" "```cpp\n" begin)
if(begin LESS 0)
  message(FATAL_ERROR "the README has no C++ example")
endif()
math(EXPR begin "${begin} + 7")
string(SUBSTRING "${readme}" ${begin} -1 example)
string(FIND "${example}" "```" end)
string(SUBSTRING "${example}" 0 ${end} example)
file(WRITE "${WORK_DIR}/readme-example.cpp" "${example}")
run("${CXX}" ${flag_list} -std=c++20 "${WORK_DIR}/readme-example.cpp" -o "${WORK_DIR}/readme-example"
    ${pc_cflags} ${pc_libs})
run("${WORK_DIR}/readme-example" "${FIXTURE}")
string(REGEX MATCH "^[^\n]*\n" first_root "${expected_roots}")
if(NOT run_output STREQUAL first_root)
  message(FATAL_ERROR "the README's example printed '${run_output}', not the roots '${first_root}'")
endif()

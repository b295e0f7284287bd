# The progress line on a terminal is redrawn a bounded number of times: the
# host translates a grid mesh of COLUMNS x ROWS cells (two triangles each,
# written by WRITER) under script(1), so that standard error is a pseudo-
# terminal. Each phase draws its line ("\rphase ...\e[K") at most MAX_REDRAWS
# times, never shows a position past its range, and clears it ("\r\e[K") when
# it ends. The same translation with --verbose shows that the library's
# positions are those of its range, one to twenty.
#   COMMAND  the host    WRITER  write_host_fixture    COLUMNS, ROWS
#   MAX_REDRAWS  the bound per phase    WORK_DIR  scratch folder
cmake_minimum_required(VERSION 3.25)
find_program(SCRIPT script REQUIRED)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(mesh "${WORK_DIR}/mesh.prc")
execute_process(COMMAND "${WRITER}" mesh ${COLUMNS} ${ROWS} "${mesh}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the mesh was not written: exit ${rc}\n${err}")
endif()
math(EXPR triangles "2 * ${COLUMNS} * ${ROWS}")

execute_process(COMMAND "${COMMAND}" --verbose "${mesh}" --out "${WORK_DIR}/verbose.prc"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE verbose)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--verbose: exit ${rc}\n${verbose}")
endif()
# The library steps the write in the unit of its range: the twenty positions
# of the range in order, the last when the last triangle is written.
string(REGEX MATCH "saving model [^\n]*\nbegin phase 2\n(set message [^\n]*\n)?set range 20\n((set position [0-9]+\n)*)end phase"
  write_phase "${verbose}")
if(NOT write_phase)
  message(FATAL_ERROR "--verbose shows no write phase of range 20:\n${verbose}")
endif()
string(REGEX MATCHALL "[0-9]+" positions "${CMAKE_MATCH_2}")
set(expected_positions)
foreach(position RANGE 1 20)
  list(APPEND expected_positions ${position})
endforeach()
if(NOT positions STREQUAL expected_positions)
  message(FATAL_ERROR "the write's positions were '${positions}', not 1 to 20 in order")
endif()
list(LENGTH positions callbacks)

set(stdout_file "${WORK_DIR}/stdout.txt")
set(typescript "${WORK_DIR}/typescript")
execute_process(COMMAND "${SCRIPT}" -q -e -c "'${COMMAND}' '${mesh}' --out '${WORK_DIR}/out.prc' > '${stdout_file}'"
  "${typescript}" RESULT_VARIABLE rc OUTPUT_VARIABLE ignored ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit ${rc}\n${err}")
endif()
file(READ "${stdout_file}" out)
if(NOT out MATCHES "poly brep model: ${triangles} triangles\n")
  message(FATAL_ERROR "not the tree of a ${triangles}-triangle mesh:\n${out}")
endif()

file(READ "${typescript}" terminal)
string(ASCII 13 cr)
string(ASCII 27 esc)
# CMake lists split at ";" and not inside brackets: neither may stay.
string(REPLACE ";" "," terminal "${terminal}")
string(REPLACE "[" "(" terminal "${terminal}")
string(REPLACE "]" ")" terminal "${terminal}")
# One item per phase: what was drawn up to each clear.
string(REPLACE "${cr}${esc}(K" ";" phases "${terminal}")
list(LENGTH phases count)
math(EXPR last "${count} - 1")
set(most 0)
set(ranged OFF)
foreach(index RANGE ${last})
  list(GET phases ${index} phase)
  string(REGEX MATCHALL "${cr}phase [0-9]+[^${cr}${esc}]*${esc}\\(K" draws "${phase}")
  list(LENGTH draws drawn)
  if(index EQUAL last AND drawn GREATER 0)
    message(FATAL_ERROR "the progress line was left on the terminal:\n${phase}")
  endif()
  if(drawn GREATER most)
    set(most ${drawn})
  endif()
  foreach(draw IN LISTS draws)
    if(draw MATCHES ": ([0-9]+) of ([0-9]+)")
      set(ranged ON)
      if(CMAKE_MATCH_1 GREATER CMAKE_MATCH_2)
        message(FATAL_ERROR "a position past its range: ${draw}")
      endif()
    endif()
  endforeach()
endforeach()
if(NOT ranged)
  message(FATAL_ERROR "no phase showed a position of a range:\n${terminal}")
endif()
if(most GREATER MAX_REDRAWS)
  message(FATAL_ERROR "a phase drew its line ${most} times, more than ${MAX_REDRAWS}")
endif()
message(STATUS "${callbacks} position callbacks, at most ${most} redraws in a phase")

# The host's translation with compressed B-reps: --compress TOL IN --out OUT
# prints the tree EXPECTED (IN's) and nothing of its own on stderr; OUT reads
# on its own to the same tree; and the tolerance reaches the write: OUT
# differs from the plain translation of IN (which is byte for byte the same
# from run to run) and from a translation at another tolerance.
#   COMMAND  the host    IN  a PRC file with B-reps    EXPECTED  its tree
#   WORK_DIR  scratch folder
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/library_lines.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(READ "${EXPECTED}" want)

# Runs the host; its stdout in `out_var`, failing on an exit other than 0 or
# on stderr of its own.
function(run_host out_var)
  execute_process(COMMAND "${COMMAND}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "palvex ${ARGN}: exit ${rc}\n${out}\n${err}")
  endif()
  palvex_take_library_lines(err)
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "palvex ${ARGN}: stderr is not empty:\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

run_host(tree --compress 0.01 "${IN}" --out "${WORK_DIR}/compressed.prc")
if(NOT tree STREQUAL want)
  message(FATAL_ERROR "the compressed translation printed\n${tree}\nnot\n${want}")
endif()
run_host(tree "${WORK_DIR}/compressed.prc")
if(NOT tree STREQUAL want)
  message(FATAL_ERROR "the compressed file reads as\n${tree}\nnot\n${want}")
endif()
run_host(tree "${IN}" --out "${WORK_DIR}/plain.prc")
run_host(tree "${IN}" --out "${WORK_DIR}/plain-again.prc")
run_host(tree --compress 0.001 "${IN}" --out "${WORK_DIR}/finer.prc")
foreach(name compressed plain plain-again finer)
  file(SHA256 "${WORK_DIR}/${name}.prc" ${name})
endforeach()
if(NOT plain STREQUAL plain-again)
  message(FATAL_ERROR "two plain translations differ: the comparisons below would prove nothing")
endif()
if(compressed STREQUAL plain)
  message(FATAL_ERROR "--compress 0.01 wrote the bytes of the plain translation")
endif()
if(compressed STREQUAL finer)
  message(FATAL_ERROR "--compress 0.01 and --compress 0.001 wrote the same bytes: the tolerance is lost")
endif()

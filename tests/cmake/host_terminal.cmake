# The host on a terminal: run under script(1), standard error is a pseudo-
# terminal and shows the progress line; standard output, sent to a file, still
# holds the tree only.
#   COMMAND  the host    ARGS  its arguments    EXPECTED  the expected stdout
#   WORK_DIR  scratch folder
cmake_minimum_required(VERSION 3.25)
find_program(SCRIPT script REQUIRED)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(stdout_file "${WORK_DIR}/stdout.txt")
set(typescript "${WORK_DIR}/typescript")
execute_process(COMMAND "${SCRIPT}" -q -e -c "'${COMMAND}' ${ARGS} > '${stdout_file}'" "${typescript}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE terminal ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit ${rc}\n${terminal}\n${err}")
endif()
file(READ "${stdout_file}" out)
file(READ "${EXPECTED}" want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "stdout differs\n--- got ---\n${out}--- expected ---\n${want}")
endif()
string(ASCII 13 cr)
string(ASCII 27 esc)
if(NOT terminal MATCHES "${cr}phase [0-9]+" OR NOT terminal MATCHES "${esc}\\[K")
  message(FATAL_ERROR "no progress line on the terminal:\n${terminal}")
endif()

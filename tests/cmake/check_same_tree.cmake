# Runs COMMAND --demo (the demonstration) and COMMAND ARGS (the same model
# saved another way) and checks that both succeed, print nothing on stderr, and
# print the same tree: the demonstration's output without its tessellation
# figures ("brep model: N faces tessellated, ..." lines). The library's load
# and unload lines on stderr are not the program's (library_lines.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/library_lines.cmake")
separate_arguments(arg_list UNIX_COMMAND "${ARGS}")
execute_process(COMMAND "${COMMAND}" --demo OUTPUT_VARIABLE demo ERROR_VARIABLE demo_err RESULT_VARIABLE demo_rc)
execute_process(COMMAND "${COMMAND}" ${arg_list} OUTPUT_VARIABLE other ERROR_VARIABLE other_err
  RESULT_VARIABLE other_rc)
if(NOT demo_rc STREQUAL "0" OR NOT other_rc STREQUAL "0")
  message(FATAL_ERROR "exit codes ${demo_rc} and ${other_rc}\n${demo_err}\n${other_err}")
endif()
palvex_take_library_lines(demo_err)
palvex_take_library_lines(other_err)
if(NOT demo_err STREQUAL "" OR NOT other_err STREQUAL "")
  message(FATAL_ERROR "stderr is not empty:\n${demo_err}\n${other_err}")
endif()
string(REGEX REPLACE "brep model: [0-9]+ faces tessellated[^\n]*\n" "" tree "${demo}")
if(NOT other STREQUAL tree)
  message(FATAL_ERROR "the trees differ\n--- got ---\n${other}--- expected ---\n${tree}")
endif()
if(NOT tree MATCHES "brep model: 6 faces")
  message(FATAL_ERROR "the demonstration printed no tree:\n${demo}")
endif()

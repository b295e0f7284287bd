# Runs COMMAND [ARGS] and checks its exit code (EXPECTED_RC, default 0), its stdout
# against the file EXPECTED (exact bytes) when given, and its stderr against
# EXPECTED_STDERR_REGEX when given; EXPECT_NO_STDERR=ON wants it empty.
if(NOT DEFINED EXPECTED_RC)
  set(EXPECTED_RC 0)
endif()
separate_arguments(arg_list UNIX_COMMAND "${ARGS}")
execute_process(COMMAND "${COMMAND}" ${arg_list}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "${EXPECTED_RC}")
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECTED_RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED EXPECTED)
  file(READ "${EXPECTED}" want)
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "stdout differs\n--- got ---\n${out}--- expected ---\n${want}--- stderr ---\n${err}")
  endif()
endif()
if(DEFINED EXPECTED_STDERR_REGEX AND NOT err MATCHES "${EXPECTED_STDERR_REGEX}")
  message(FATAL_ERROR "stderr does not match ${EXPECTED_STDERR_REGEX}:\n${err}")
endif()
if(EXPECT_NO_STDERR AND NOT err STREQUAL "")
  message(FATAL_ERROR "stderr is not empty:\n${err}")
endif()

# The host's PRC-to-PRC translation: IN --out OUT prints OUT's tree, equal to
# what IN alone prints; OUT then reads on its own to the same tree, and two
# more translations of it give the same bytes.
#   COMMAND  the host    IN  the file to translate    WORK_DIR  scratch folder
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(out "${WORK_DIR}/out.prc")

function(run_host rc_var out_var err_var)
  execute_process(COMMAND "${COMMAND}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${o}" PARENT_SCOPE)
  set(${err_var} "${e}" PARENT_SCOPE)
endfunction()

run_host(rc in_tree err "${IN}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "palvex ${IN}: exit ${rc}\n${err}")
endif()
run_host(rc translated err "${IN}" --out "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "palvex ${IN} --out ${out}: exit ${rc}\n${err}")
endif()
if(NOT translated STREQUAL in_tree)
  message(FATAL_ERROR "the translation printed\n${translated}\nnot\n${in_tree}")
endif()
run_host(rc out_tree err "${out}")
if(NOT rc EQUAL 0 OR NOT out_tree STREQUAL in_tree)
  message(FATAL_ERROR "palvex ${out}: exit ${rc}\n${out_tree}\nnot\n${in_tree}\n${err}")
endif()
# A file the host wrote, translated again and again, keeps its bytes: a read
# file keeps its identifiers and UUIDs.
run_host(rc tree err "${out}" --out "${WORK_DIR}/again.prc")
run_host(rc2 tree2 err2 "${WORK_DIR}/again.prc" --out "${WORK_DIR}/third.prc")
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "translating the written file again: exit ${rc}, ${rc2}\n${err}${err2}")
endif()
file(SHA256 "${WORK_DIR}/again.prc" again)
file(SHA256 "${WORK_DIR}/third.prc" third)
if(NOT again STREQUAL third)
  message(FATAL_ERROR "again.prc and third.prc differ: a read file does not save the same bytes")
endif()

# Runs a session that must fail: exit code 1 exactly (not 0, not a crash,
# not a usage error), with a line naming the script.
execute_process(
  COMMAND ${ARPRINT} play ${CONTENT} --script ${SCRIPT} --quiet
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "expected exit code 1, got ${rc}\n${out}${err}")
endif()
string(FIND "${err}" "${SCRIPT}:" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected a failure line naming ${SCRIPT}:LINE, got\n${err}")
endif()
message(STATUS "failed as expected:\n${err}")

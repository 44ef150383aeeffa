# Runs dvojtazka-perft once and compares its exit status and, when EXPECTED names a file, its
# standard output byte for byte. -DEXE=tool -DARGS=arg|arg... -DSTATUS=n [-DEXPECTED=file]
# -DACTUAL=file (where the output is left for diffing). Arguments are separated by "|" because
# a CMake list would be split on the way in.
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${EXE} ${arguments} OUTPUT_VARIABLE actual RESULT_VARIABLE status)
file(WRITE ${ACTUAL} "${actual}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}; output in ${ACTUAL}")
endif()
if(DEFINED EXPECTED)
  file(READ ${EXPECTED} expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "output differs from ${EXPECTED}: see ${ACTUAL}")
  endif()
endif()

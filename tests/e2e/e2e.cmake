# End-to-end cases: the real program, its exact standard output and its exit status.
#   golden.NAME   tests/golden/NAME.txt solved from the command line, then 0 at the menu
#   session.NAME  tests/sessions/NAME/: files, arguments and input of a whole run
# A Windows build tested under an emulator sets DVOJTAZKA_E2E_LAUNCHER (by default the
# cross-compiling emulator) and DVOJTAZKA_E2E_CRLF, since its console output ends lines in CRLF.
set(DVOJTAZKA_E2E_LAUNCHER "${CMAKE_CROSSCOMPILING_EMULATOR}" CACHE STRING
  "Program (with arguments) that runs dvojtazka for the end-to-end cases")
if(WIN32)
  set(e2eCrlfDefault ON)
else()
  set(e2eCrlfDefault OFF)
endif()
option(DVOJTAZKA_E2E_CRLF "Expect CRLF line ends from the program in the end-to-end cases" ${e2eCrlfDefault})

set(e2eRunner ${CMAKE_CURRENT_LIST_DIR}/run_case.cmake)
set(e2eSource ${CMAKE_CURRENT_LIST_DIR}/..)

function(add_e2e_case testName kind casePath work)
  add_test(NAME ${testName}
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:dvojtazka> -DKIND=${kind} -DCASE=${casePath}
      -DWORK=${work} "-DLAUNCHER=${DVOJTAZKA_E2E_LAUNCHER}" -DCRLF=${DVOJTAZKA_E2E_CRLF} ${ARGN}
      -P ${e2eRunner})
  set_tests_properties(${testName} PROPERTIES
    LABELS e2e
    TIMEOUT 180
    SKIP_REGULAR_EXPRESSION "E2E CASE SKIPPED")
endfunction()

file(GLOB e2eGoldenCases CONFIGURE_DEPENDS ${e2eSource}/golden/*.txt)
foreach(casePath IN LISTS e2eGoldenCases)
  get_filename_component(caseName ${casePath} NAME_WLE)
  add_e2e_case(golden.${caseName} golden ${casePath} ${CMAKE_BINARY_DIR}/e2e/golden/${caseName})
endforeach()

# A session is any folder with an expected output; the glob sees new sessions at the next build.
file(GLOB e2eSessionOutputs CONFIGURE_DEPENDS ${e2eSource}/sessions/*/expected.out)
foreach(outputPath IN LISTS e2eSessionOutputs)
  get_filename_component(casePath ${outputPath} DIRECTORY)
  get_filename_component(caseName ${casePath} NAME)
  add_e2e_case(session.${caseName} session ${casePath} ${CMAKE_BINARY_DIR}/e2e/sessions/${caseName})
endforeach()

# The shipped examples, each solved through the menu, as a new user would.
add_e2e_case(session.examples session ${e2eSource}/examples ${CMAKE_BINARY_DIR}/e2e/sessions/examples
  -DFILES=${PROJECT_SOURCE_DIR}/examples)

# End-to-end cases of dvojtazka-solve: each folder tests/solve/NAME/ is a session case of
# tests/e2e/run_case.cmake (files/, args, input.stdin, setup, expected.out, expected.status),
# run on dvojtazka-solve. Standard error is not compared: it carries the run's time.
file(GLOB solveCaseOutputs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/expected.out)
foreach(outputPath IN LISTS solveCaseOutputs)
  get_filename_component(casePath ${outputPath} DIRECTORY)
  get_filename_component(caseName ${casePath} NAME)
  add_test(NAME solve.${caseName}
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:dvojtazka-solve> -DKIND=session -DCASE=${casePath}
      -DWORK=${CMAKE_BINARY_DIR}/e2e/solve/${caseName} "-DLAUNCHER=${DVOJTAZKA_E2E_LAUNCHER}"
      -DCRLF=${DVOJTAZKA_E2E_CRLF} -P ${CMAKE_CURRENT_LIST_DIR}/../e2e/run_case.cmake)
  set_tests_properties(solve.${caseName} PROPERTIES LABELS e2e TIMEOUT 180
    SKIP_REGULAR_EXPRESSION "E2E CASE SKIPPED")
endforeach()

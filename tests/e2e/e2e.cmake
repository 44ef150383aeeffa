# End-to-end cases: the real program, its exact standard output and its exit status. All carry
# the label e2e, so that `ctest -L e2e` runs them alone.
#   golden.NAME   tests/golden/NAME.txt solved from the command line, then 0 at the menu
#   session.NAME  tests/sessions/NAME/: files, arguments and input of a whole run
#   windows.NAME  tests/windows/NAME/: the same, for what only a Windows build does
# DVOJTAZKA_E2E_LAUNCHER runs the program under another program: Wine for the Windows build,
# valgrind for a memory check. It is a command line split like a shell's, stored in the tests;
# the environment variable of the same name overrides it when the tests run, so that a tree built
# for the plain cases can run them once under valgrind without being configured again.
set(DVOJTAZKA_E2E_LAUNCHER "${CMAKE_CROSSCOMPILING_EMULATOR}" CACHE STRING
  "Program (with arguments) that runs dvojtazka for the end-to-end cases")
if(WIN32)
  set(e2eCrlfDefault ON)
else()
  set(e2eCrlfDefault OFF)
endif()
# A Windows console program ends its lines in CRLF.
option(DVOJTAZKA_E2E_CRLF "Expect CRLF line ends from the program in the end-to-end cases" ${e2eCrlfDefault})

set(e2eRunner ${CMAKE_CURRENT_LIST_DIR}/run_case.cmake)
set(e2eSource ${CMAKE_CURRENT_LIST_DIR}/..)

# Cases that pin what only Linux does; a Windows build reports them as skipped with the reason,
# and tests/windows/ holds its own answer.
set(e2eLinuxOnly
  "session.menu_matches_extension_case|Windows ignores the case of .txt"
  "session.links_in_menu|POSIX symbolic links: Wine leaves a dangling one out of the folder")
set(e2eNames "")

function(add_e2e_case testName kind casePath work)
  set(skip "")
  if(WIN32)
    foreach(entry IN LISTS e2eLinuxOnly)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 name)
      if(name STREQUAL testName)
        list(GET entry 1 reason)
        set(skip "-DSKIP=Linux only: ${reason}")
      endif()
    endforeach()
  endif()
  add_test(NAME ${testName}
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:dvojtazka> -DKIND=${kind} -DCASE=${casePath}
      -DWORK=${work} "-DLAUNCHER=${DVOJTAZKA_E2E_LAUNCHER}" -DCRLF=${DVOJTAZKA_E2E_CRLF} ${skip}
      ${ARGN} -P ${e2eRunner})
  set_tests_properties(${testName} PROPERTIES
    LABELS e2e
    TIMEOUT 180
    SKIP_REGULAR_EXPRESSION "E2E CASE SKIPPED")
  set(e2eNames ${e2eNames} ${testName} PARENT_SCOPE)
endfunction()

file(GLOB e2eGoldenCases CONFIGURE_DEPENDS ${e2eSource}/golden/*.txt)
foreach(casePath IN LISTS e2eGoldenCases)
  get_filename_component(caseName ${casePath} NAME_WLE)
  add_e2e_case(golden.${caseName} golden ${casePath} ${CMAKE_BINARY_DIR}/e2e/golden/${caseName})
endforeach()

# A session is any folder with an expected output; the glob sees new sessions at the next build.
function(add_e2e_sessions kind folder)
  file(GLOB outputs CONFIGURE_DEPENDS ${e2eSource}/${folder}/*/expected.out)
  foreach(outputPath IN LISTS outputs)
    get_filename_component(casePath ${outputPath} DIRECTORY)
    get_filename_component(caseName ${casePath} NAME)
    add_e2e_case(${kind}.${caseName} session ${casePath} ${CMAKE_BINARY_DIR}/e2e/${folder}/${caseName})
  endforeach()
  set(e2eNames ${e2eNames} PARENT_SCOPE)
endfunction()
add_e2e_sessions(session sessions)
if(WIN32)
  add_e2e_sessions(windows windows)
endif()

# The shipped examples, each solved through the menu, as a new user would.
add_e2e_case(session.examples session ${e2eSource}/examples ${CMAKE_BINARY_DIR}/e2e/sessions/examples
  -DFILES=${PROJECT_SOURCE_DIR}/examples)

# A renamed case must not slip out of the list unnoticed, on Linux either.
foreach(entry IN LISTS e2eLinuxOnly)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  if(NOT name IN_LIST e2eNames)
    message(FATAL_ERROR "e2eLinuxOnly names no end-to-end case: ${name}")
  endif()
endforeach()

# cmake -DNODE=... -DSUITE=web/tests/run.mjs -DSITE=... -DSOLVE=... -DCORPUS=... -DSCREENSHOT=...
#   -P run_browser.cmake: runs the page's browser suite in headless Chromium. Without Chromium, or
# without the built site, the test is reported as skipped, except under CI, where that fails.
foreach(needed IN ITEMS /usr/bin/chromium ${SITE}/index.html)
  if(NOT EXISTS ${needed})
    if(DEFINED ENV{CI})
      message(FATAL_ERROR "${needed} missing: bash .ci/web_install.sh browser installs Chromium")
    endif()
    message("BROWSER TESTS SKIPPED: ${needed} missing; bash .ci/web_install.sh browser installs Chromium")
    return()
  endif()
endforeach()
get_filename_component(screenshotFolder ${SCREENSHOT} DIRECTORY)
file(MAKE_DIRECTORY ${screenshotFolder})
execute_process(COMMAND ${NODE} ${SUITE} --site ${SITE} --solve ${SOLVE} --corpus ${CORPUS}
  --screenshot ${SCREENSHOT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the browser suite failed (${result})")
endif()

# cmake -DSOURCE=DIR -DBUILD=DIR -P build_site.cmake: brings the browser page's build in BUILD up
# to date (the web preset), for the tests that load it. Where emscripten or the page's npm
# packages are missing it reports the test as skipped, except under CI, where that fails.
# `bash .ci/web_install.sh` installs both.
function(unavailable what)
  if(DEFINED ENV{CI})
    message(FATAL_ERROR "${what} missing: bash .ci/web_install.sh installs it")
  endif()
  message("WEB TESTS SKIPPED: ${what} missing; bash .ci/web_install.sh installs it")
  return()
endfunction()

find_program(emxx em++)
if(NOT emxx)
  unavailable("emscripten (em++)")
  return()
endif()
if(EXISTS ${SOURCE}/web/package-lock.json AND NOT EXISTS ${SOURCE}/web/node_modules/.package-lock.json)
  unavailable("the page's npm packages (web/node_modules)")
  return()
endif()
# CI builds it with warnings as errors, as it builds everything else.
set(werror "")
if(DEFINED ENV{CI})
  set(werror -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
endif()
if(NOT EXISTS ${BUILD}/CMakeCache.txt OR DEFINED ENV{CI})
  execute_process(COMMAND ${CMAKE_COMMAND} --preset web -B ${BUILD} ${werror} WORKING_DIRECTORY ${SOURCE}
    RESULT_VARIABLE configured)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring ${BUILD} failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building ${BUILD} failed")
endif()

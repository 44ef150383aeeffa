# Stands in for a user who reads the menu while someone else changes the folder: waits until the
# program has written its first menu to OUTPUT, removes the entries REMOVE of WORK, and only then
# writes the case's input (INPUT) to its own standard output, which is piped to the program.
#   cmake -DOUTPUT=<file> -DINPUT=<file> -DWORK=<folder> -DREMOVE=<names> -P feed_after_menu.cmake
# Gives up after a minute, so that a program that never shows a menu is not waited for forever.
cmake_minimum_required(VERSION 3.20)

string(TIMESTAMP start "%s")
set(shown FALSE)
while(NOT shown)
  if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" output)
    if(output MATCHES "0\t: konec")
      set(shown TRUE)
      break()
    endif()
  endif()
  string(TIMESTAMP now "%s")
  math(EXPR waited "${now} - ${start}")
  if(waited GREATER 60)
    message(FATAL_ERROR "feed_after_menu: no menu in ${OUTPUT} after a minute")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.05)
endwhile()

foreach(name IN LISTS REMOVE)
  file(REMOVE_RECURSE "${WORK}/${name}")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${INPUT}")

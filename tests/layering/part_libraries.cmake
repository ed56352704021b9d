# Fails when a part of arprint would load a shared library that is not its
# to load. Every library the loader maps counts, not only those the part
# names itself: one library pulls in others (OpenCV's video module pulls in
# its neural networks, its video input ffmpeg and gstreamer).
#   cmake -DPART=<executable> -DFORBIDDEN=<regex> -DOWNER=<who may load them> -P part_libraries.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ldd ${PART} OUTPUT_VARIABLE mapped RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ldd could not read ${PART}")
endif()
string(REGEX MATCHALL "[^\t\n ]+ => " loaded "${mapped}")
if(NOT loaded)
  message(FATAL_ERROR "${PART} loads no shared library: not the dynamic executable expected")
endif()
set(problems "")
foreach(entry ${loaded})
  string(REPLACE " => " "" library "${entry}")
  if(library MATCHES "${FORBIDDEN}")
    string(APPEND problems "${PART} loads ${library}, which only ${OWNER} may load\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()

# Fails when the front `arprint` needs a shared library of the renderer,
# the camera clips, the tracker, the window or the sound: those belong to
# arprint-full, so that the front starts in milliseconds.
#   cmake -DFRONT=<path of arprint> -P front_libraries.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND readelf --dynamic ${FRONT} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read ${FRONT}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
set(problems "")
foreach(entry ${needed})
  string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" library "${entry}")
  if(library MATCHES "opencv|EGL|GLES|libGL|glfw|openal|freetype|X11|deflate|av(codec|format)")
    string(APPEND problems "${FRONT} needs ${library}, which only arprint-full may link\n")
  endif()
endforeach()
if(NOT needed)
  message(FATAL_ERROR "${FRONT} lists no shared library: not the dynamic executable expected")
endif()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()

# Fails when a source file includes across folders other than the allowed
# edges: every folder may use host/; shell/ may use targets/ (the menu
# controller's fields are lists of the found/lost reaction); the content
# loader, tracker, renderer and sound (audio/) sit between the host and the app; output/
# (the output rule) uses nothing of ours and sits below the renderer; only app/,
# tests, benchmarks and fuzz targets see everything. Component folders and
# the host include no OpenCV, GL, OpenAL or windowing headers either. Component
# folders use the component API (host/host.hpp): nothing from host/detail/
# (the runtime's bookkeeping) nor the tools' header host/runtime.hpp (the
# whole runtime, with its scheduler, handle table and tool hooks).
# Inside app/ the rooms stack up: session/ (the script language and its
# player) under report/ (the run-report page) under run/ (running content)
# under cli/ (the subcommands); a room includes only the rooms below it.
#   cmake -DROOT=<source dir> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_host host)
set(allowed_shell host shell targets)
set(allowed_targets host targets)
set(allowed_sequences host sequences)
set(allowed_effects host effects)
set(allowed_spatial host spatial)
set(allowed_scenefile host scenefile)
set(allowed_tracking host scenefile tracking)
set(allowed_output output)
set(allowed_render host scenefile output render)
set(allowed_audio host audio)
set(allowed_app_session session)
set(allowed_app_report session report)
set(allowed_app_run session report run)
set(allowed_app_cli session report run cli)
set(platform_free host shell targets sequences effects spatial output)
set(platform_headers "opencv2/" "GLES" "EGL/" "GLFW/" "GL/" "AL/")

set(problems "")
foreach(folder host shell targets sequences effects spatial scenefile tracking output render audio)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH shown ${ROOT} ${source})
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*\"host/detail/" AND NOT folder STREQUAL "host"
         AND folder IN_LIST platform_free)
        string(APPEND problems "${shown}: ${folder}/ may not include host internals: ${line}\n")
      endif()
      if(line MATCHES "#[ \t]*include[ \t]*\"host/runtime\\.hpp\"" AND NOT folder STREQUAL "host"
         AND folder IN_LIST platform_free)
        string(APPEND problems "${shown}: ${folder}/ may not include the tools' header: ${line}\n")
      endif()
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        set(used ${CMAKE_MATCH_1})
        if(NOT used IN_LIST allowed_${folder})
          string(APPEND problems "${shown}: ${folder}/ may not include ${used}/: ${line}\n")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>" AND folder IN_LIST platform_free)
        set(header ${CMAKE_MATCH_1})
        foreach(prefix ${platform_headers})
          string(FIND "${header}" "${prefix}" at)
          if(at EQUAL 0)
            string(APPEND problems "${shown}: ${folder}/ may not include platform header <${header}>\n")
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(room session report run cli)
  file(GLOB_RECURSE sources ${ROOT}/app/${room}/*.hpp ${ROOT}/app/${room}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH shown ${ROOT} ${source})
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*\"app/([a-z_]+)/")
        if(NOT CMAKE_MATCH_1 IN_LIST allowed_app_${room})
          string(APPEND problems "${shown}: app/${room}/ may not include app/${CMAKE_MATCH_1}/: ${line}\n")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*\"app/[^/]+\"")
        string(APPEND problems "${shown}: app/ headers live in its rooms: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes across folders that the layering forbids:\n${problems}")
endif()
message(STATUS "layering: every include stays within the allowed edges")

# arprint_embed_files(<target> <namespace> <function> <name>=<path>...):
# compiles the files' bytes into <target>, returned by <namespace>::<function>()
# as a map from name to bytes (see embed_files.cmake).
function(arprint_embed_files target namespace function)
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${function}.manifest)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
  set(paths "")
  set(lines "")
  foreach(entry ${ARGN})
    string(FIND "${entry}" "=" at)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${entry}" ${from} -1 path)
    list(APPEND paths ${path})
    string(APPEND lines "${entry}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${lines}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DOUTPUT=${output} -DNAMESPACE=${namespace}
            -DFUNCTION=${function} -P ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    DEPENDS ${paths} ${manifest} ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

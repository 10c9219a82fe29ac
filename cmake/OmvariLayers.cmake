# The include-layering check, shared by the configuration and its test (which runs in script mode).

# ov_includes_of(<out-var> <source> <root>)
# The headers the source includes, each as a path from root, found as the
# compiler finds them with root on the include path: a quoted include first
# beside the source, then from root; one in angle brackets from root.  So
# "../plan/diary.h" and <AppOmvariDiary/diary/plan/diary.h> are checked like
# "AppOmvariDiary/diary/plan/diary.h".  A path that leaves root is not a
# project header and is left out.
function(ov_includes_of out source root)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  get_filename_component(here "${source}" DIRECTORY)
  set(result)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*(\"([^\"]+)\"|<([^>]+)>)")
      continue()
    endif()
    set(quoted "${CMAKE_MATCH_2}")
    set(path "${root}/${CMAKE_MATCH_3}")
    if(NOT "${quoted}" STREQUAL "")
      set(path "${root}/${quoted}")
      if(EXISTS "${here}/${quoted}")
        set(path "${here}/${quoted}")
      endif()
    endif()
    cmake_path(NORMAL_PATH path)
    file(RELATIVE_PATH include "${root}" "${path}")
    if(NOT include MATCHES "^\\.\\./")
      list(APPEND result "${include}")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# ov_layer_violation(<out-var> <library> <layers> <folder> <source>...)
# The first include of the sources, which lie directly in folder (a path from
# the root), that reaches a folder listed after it in layers, said as the
# configuration reports it; empty when every include stays at or below folder.
function(ov_layer_violation out lib layers folder)
  list(FIND layers ${folder} own)
  foreach(source IN LISTS ARGN)
    get_filename_component(here "${source}" DIRECTORY)
    string(LENGTH "${here}" length)
    string(LENGTH "/${folder}" tail)
    math(EXPR tail "${length} - ${tail}")
    string(SUBSTRING "${here}" ${tail} -1 suffix)
    if(tail LESS 0 OR NOT suffix STREQUAL "/${folder}")
      message(FATAL_ERROR "${lib}: ${source} does not lie in ${folder}")
    endif()
    string(SUBSTRING "${here}" 0 ${tail} root)
    ov_includes_of(includes "${source}" "${root}")
    foreach(include IN LISTS includes)
      foreach(layer IN LISTS layers)
        list(FIND layers ${layer} at)
        string(FIND "${include}" "${layer}/" prefix)
        if(prefix EQUAL 0 AND at GREATER own)
          set(${out} "${lib}: ${source} includes ${include} of ${layer}, a higher folder" PARENT_SCOPE)
          return()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

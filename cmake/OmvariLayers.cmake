# The include-layering check, shared by the configuration and its test (which runs in script mode).

# ov_includes_of(<out-var> <source>)
# The paths of the source's quoted includes, as written.
function(ov_includes_of out source)
  file(STRINGS "${source}" lines REGEX "^#include \"[^\"]+\"")
  set(result)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" include "${line}")
    list(APPEND result "${include}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# ov_layer_violation(<out-var> <library> <layers> <folder> <source>...)
# The first include of the sources, which belong to folder, that reaches a
# folder listed after it in layers, said as the configuration reports it;
# empty when every include stays at or below folder.
function(ov_layer_violation out lib layers folder)
  list(FIND layers ${folder} own)
  foreach(source IN LISTS ARGN)
    ov_includes_of(includes "${source}")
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

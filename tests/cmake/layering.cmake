# The include-layering check plants includes in each layered library: one that
# reaches a higher folder must be reported however it is written (from the root,
# relative to the including file, or in angle brackets), one that reaches a
# lower folder must not.
# Run in script mode: cmake -DLAYERS_FILE=... -DWORK_DIR=... -DREQUIRED=a,b -P layering.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/OmvariLayers.cmake)
include(${LAYERS_FILE})

string(REPLACE "," ";" REQUIRED "${REQUIRED}")
foreach(lib IN LISTS REQUIRED)
  if(NOT lib IN_LIST OV_LAYERED_LIBRARIES)
    message(FATAL_ERROR "${lib} is not marked LAYERED")
  endif()
endforeach()

# The ways a source in folder can name target/planted.h, each as an include line.
function(include_lines out folder target)
  file(RELATIVE_PATH relative "${WORK_DIR}/${folder}" "${WORK_DIR}/${target}/planted.h")
  set(${out}
    "#include \"${target}/planted.h\""
    "#include \"${relative}\""
    "#include <${target}/planted.h>"
    PARENT_SCOPE)
endfunction()

# Writes target/planted.h, and a source into folder of the work tree made of line.
function(plant out folder target line)
  file(WRITE "${WORK_DIR}/${target}/planted.h" "// Planted by the layering test.\n")
  set(source "${WORK_DIR}/${folder}/planted.cpp")
  file(WRITE "${source}" "// Planted by the layering test.\n${line}\n")
  set(${out} "${source}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(checked 0)
foreach(lib IN LISTS OV_LAYERED_LIBRARIES)
  set(layers "${OV_LAYERS_${lib}}")
  list(LENGTH layers count)
  math(EXPR last "${count} - 1")
  foreach(at RANGE 1 ${last})
    math(EXPR below "${at} - 1")
    list(GET layers ${below} lower)
    list(GET layers ${at} higher)
    include_lines(upward_lines ${lower} ${higher})
    foreach(line IN LISTS upward_lines)
      plant(upward ${lower} ${higher} "${line}")
      ov_layer_violation(found ${lib} "${layers}" ${lower} ${upward})
      if(NOT found MATCHES "includes ${higher}/planted.h of ${higher}, a higher folder")
        message(FATAL_ERROR "${lib}: '${line}' in ${lower} went unreported")
      endif()
    endforeach()
    include_lines(downward_lines ${higher} ${lower})
    foreach(line IN LISTS downward_lines)
      plant(downward ${higher} ${lower} "${line}")
      ov_layer_violation(found ${lib} "${layers}" ${higher} ${downward})
      if(found)
        message(FATAL_ERROR "${lib}: '${line}' in ${higher} was reported: ${found}")
      endif()
    endforeach()
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "layering: ${checked} folder pairs checked in ${OV_LAYERED_LIBRARIES}")

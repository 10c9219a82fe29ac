# Helpers shared by every library, test and fuzz target of the build.

# Compiler checks and sanitizers apply to every target of the tree.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(OV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(OV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(OV_FUZZ)
  # Instrument the libraries for coverage; only fuzz targets link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# ov_add_library(<target> FOLDERS <dir>... [QT <component>...] [DEPS <target>...])
# An object library of every .cpp in the folders (relative to the project root).
# Object files are linked whole into every program that names the library, so
# the static initialisers that register error codes and stored classes are
# never dropped; dependencies pass on only their usage requirements, so each
# program lists every library it needs (ov_link_whole) and gets each once.
# Sources are found at configure time, so a new file needs a re-run of cmake,
# which CONFIGURE_DEPENDS arranges on the next build.
function(ov_add_library target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;QT;DEPS" ${ARGN})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/${folder}/*.cpp"
         "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()  # an area whose code has not been written yet
  endif()
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set(qtlibs)
  foreach(component IN LISTS ARG_QT)
    list(APPEND qtlibs Qt5::${component})
  endforeach()
  target_link_libraries(${target} PUBLIC ${qtlibs})
  set_property(GLOBAL PROPERTY OV_DEPS_${target} ${ARG_DEPS})
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      target_link_libraries(${target} PUBLIC ${dep})
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE
    <string> <vector> <map> <ostream> <sstream> <QtCore/QString>)
endfunction()

# ov_library_closure(<out-var> <library>...)
# The libraries with every library they depend on, each once.
function(ov_library_closure out)
  set(result)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST result)
      continue()
    endif()
    list(APPEND result ${lib})
    get_property(deps GLOBAL PROPERTY OV_DEPS_${lib})
    list(APPEND pending ${deps})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# ov_link_whole(<target> <library>...)
# Links every object file of the libraries and of the libraries they depend
# on: their static initialisers register error codes and stored classes, and
# nothing else references them.
function(ov_link_whole target)
  ov_library_closure(libs ${ARGN})
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# ov_add_test(<target> FOLDER <tests/dir> LIBS <library>... [GUI])
# One GoogleTest executable of every .cpp in the folder, registered with CTest.
# GUI tests run on a QApplication and may use QTest.
function(ov_add_test target)
  cmake_parse_arguments(ARG "GUI" "FOLDER" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp")
  if(NOT sources)
    return()
  endif()
  ov_library_closure(libs ${ARG_LIBS})
  foreach(lib IN LISTS libs)
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  add_executable(${target} ${sources})
  ov_link_whole(${target} ${ARG_LIBS})
  if(ARG_GUI)
    # Widgets need a QApplication; the tests drive them with QTest.
    target_link_libraries(${target} PRIVATE ov_guitestmain GTest::gtest Qt5::Widgets Qt5::Test)
  else()
    target_link_libraries(${target} PRIVATE ov_testmain GTest::gtest)
  endif()
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;OV_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
    TIMEOUT 600)
endfunction()

# ov_add_fuzz(<name> SOURCE <file> LIBS <library>... [SECONDS <n>])
# A libFuzzer target; the test suite runs it for a few seconds so a crash fails.
# The run starts from the seeds in fuzz/corpus/<name>/ and, when there is one,
# uses the dictionary fuzz/dict/<name>.dict; what it finds goes to a folder of
# the build tree, never into the seeds.
function(ov_add_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;SECONDS" "LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 5)
  endif()
  add_executable(${name} ${ARG_SOURCE})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  ov_link_whole(${name} ${ARG_LIBS})
  set(inputs)
  set(dictionary ${CMAKE_CURRENT_SOURCE_DIR}/dict/${name}.dict)
  if(EXISTS ${dictionary})
    list(APPEND inputs -dict=${dictionary})
  endif()
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(EXISTS ${seeds})
    set(found ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
    file(MAKE_DIRECTORY ${found})
    list(APPEND inputs ${found} ${seeds})
  endif()
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${ARG_SECONDS} -seed=1
           -rss_limit_mb=2048 -timeout=10 ${inputs})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

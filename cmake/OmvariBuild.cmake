# Helpers shared by every library, test and fuzz target of the build.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/OmvariLayers.cmake)

# How long CTest lets a test run before it stops it as hung.  No case fails
# for being slow: the limit is about ten times the slowest sanitized case on
# a busy two-core machine, so only a hang reaches it.
set(OV_HANG_GUARD_SECONDS 3600)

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

# ov_require_folder(<caller> <dir>)
# Stops configuration when a folder named in a build file does not exist, so
# that a misspelt or missing folder never drops a library or a test silently.
function(ov_require_folder caller folder)
  if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}")
    message(FATAL_ERROR "${caller}: the folder ${folder} does not exist")
  endif()
endfunction()

# ov_require_libraries(<caller> <library>...)
# Stops configuration on a name that no ov_add_library declared before.
# Libraries are declared lowest layer first, so a dependency is always known
# by the time a library, test or program names it.
function(ov_require_libraries caller)
  get_property(known GLOBAL PROPERTY OV_LIBRARIES)
  foreach(lib IN LISTS ARGN)
    if(NOT lib IN_LIST known)
      message(FATAL_ERROR "${caller}: unknown library ${lib}")
    endif()
  endforeach()
endfunction()

# ov_add_library(<target> FOLDERS <dir>... [LAYERED] [QT <component>...] [DEPS <target>...])
# An object library of every .cpp in the folders (relative to the project root).
# LAYERED: the folders are listed lowest first, and a folder includes headers
# of its own folder and of lower ones only (ov_check_folder_layers).
# Object files are linked whole into every program that names the library, so
# the static initialisers that register error codes and stored classes are
# never dropped; dependencies pass on only their usage requirements, so each
# program lists every library it needs (ov_link_whole) and gets each once.
# DEPS are exactly the libraries whose headers the folders include
# (ov_check_library_deps verifies it).  Sources are found at configure time,
# so a new file needs a re-run of cmake, which CONFIGURE_DEPENDS arranges on
# the next build.
function(ov_add_library target)
  cmake_parse_arguments(ARG "LAYERED" "" "FOLDERS;QT;DEPS" ${ARGN})
  ov_require_libraries(${target} ${ARG_DEPS})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    ov_require_folder(${target} ${folder})
    file(GLOB found CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/${folder}/*.cpp"
         "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    list(APPEND sources ${found})
    set_property(GLOBAL APPEND PROPERTY OV_LIBRARY_FOLDERS "${folder}=${target}")
    set_property(GLOBAL PROPERTY OV_FOLDER_SOURCES_${folder} ${found})
  endforeach()
  if(ARG_LAYERED)
    set_property(GLOBAL PROPERTY OV_LAYERS_${target} ${ARG_FOLDERS})
  endif()
  if(NOT sources)
    message(FATAL_ERROR "${target}: its folders hold no source file")
  endif()
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set(qtlibs)
  foreach(component IN LISTS ARG_QT)
    list(APPEND qtlibs Qt5::${component})
  endforeach()
  target_link_libraries(${target} PUBLIC ${qtlibs} ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY OV_LIBRARIES ${target})
  set_property(GLOBAL PROPERTY OV_DEPS_${target} ${ARG_DEPS})
  set_property(GLOBAL PROPERTY OV_SOURCES_${target} ${sources})
  target_precompile_headers(${target} PRIVATE
    <string> <vector> <map> <ostream> <sstream> <QtCore/QString>)
endfunction()

# ov_library_of_include(<out-var> <include path>)
# The library whose folder holds the included header; empty for none.
function(ov_library_of_include out include)
  get_property(folders GLOBAL PROPERTY OV_LIBRARY_FOLDERS)
  set(result)
  foreach(entry IN LISTS folders)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 lib)
    string(FIND "${include}" "${folder}/" at)
    if(at EQUAL 0)
      set(result ${lib})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# ov_libraries_included(<out-var> <source>...)
# The libraries whose headers the sources include, each once.
function(ov_libraries_included out)
  set(used)
  foreach(source IN LISTS ARGN)
    ov_includes_of(includes "${source}" "${PROJECT_SOURCE_DIR}")
    foreach(include IN LISTS includes)
      ov_library_of_include(owner "${include}")
      if(owner)
        list(APPEND used ${owner})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES used)
  set(${out} ${used} PARENT_SCOPE)
endfunction()

# ov_check_folder_layers(<library>)
# In a layered library a folder never includes a header of a folder listed
# after it, so that each folder reads, and builds on, only the ones below.
function(ov_check_folder_layers lib)
  get_property(layers GLOBAL PROPERTY OV_LAYERS_${lib})
  foreach(folder IN LISTS layers)
    get_property(sources GLOBAL PROPERTY OV_FOLDER_SOURCES_${folder})
    ov_layer_violation(violation ${lib} "${layers}" ${folder} ${sources})
    if(violation)
      message(FATAL_ERROR "${violation}")
    endif()
  endforeach()
endfunction()

# ov_write_layers(<file>)
# Writes every layered library's folders, lowest first, for the layering test.
function(ov_write_layers file)
  get_property(libs GLOBAL PROPERTY OV_LIBRARIES)
  set(text "# Written by the configuration: the layered libraries and their folders.\n")
  set(layered)
  foreach(lib IN LISTS libs)
    get_property(layers GLOBAL PROPERTY OV_LAYERS_${lib})
    if(layers)
      list(APPEND layered ${lib})
      string(APPEND text "set(OV_LAYERS_${lib} \"${layers}\")\n")
    endif()
  endforeach()
  string(APPEND text "set(OV_LAYERED_LIBRARIES \"${layered}\")\n")
  file(WRITE "${file}" "${text}")
endfunction()

# ov_check_library_deps()
# Every library names exactly the libraries whose headers it includes: one
# it includes but does not name would link by luck, one it names but never
# includes drags its code into every program.  Within a layered library no
# folder includes a higher one.
function(ov_check_library_deps)
  get_property(libs GLOBAL PROPERTY OV_LIBRARIES)
  ov_write_layers("${CMAKE_BINARY_DIR}/ov_layers.cmake")
  foreach(lib IN LISTS libs)
    ov_check_folder_layers(${lib})
    get_property(sources GLOBAL PROPERTY OV_SOURCES_${lib})
    get_property(deps GLOBAL PROPERTY OV_DEPS_${lib})
    ov_libraries_included(used ${sources})
    list(REMOVE_ITEM used ${lib})
    foreach(owner IN LISTS used)
      if(NOT owner IN_LIST deps)
        message(FATAL_ERROR "${lib}: includes headers of ${owner} but does not name it in DEPS")
      endif()
    endforeach()
    foreach(dep IN LISTS deps)
      if(NOT dep IN_LIST used)
        message(FATAL_ERROR "${lib}: names ${dep} in DEPS but includes none of its headers")
      endif()
    endforeach()
  endforeach()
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
  ov_require_libraries(${target} ${ARGN})
  ov_library_closure(libs ${ARGN})
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# ov_discover_cases(<target> <filter> [<property> <value>]...)
# Registers the cases of the test executable that the GoogleTest filter
# selects (empty: all), each as a CTest test of its own named
# <target>.<Suite>.<Case>, with the properties given.  The cases are listed
# from the built executable when CTest starts, so a new case needs no re-run
# of cmake.  A property value holds one list element at most.
function(ov_discover_cases target filter)
  gtest_discover_tests(${target}
    TEST_PREFIX "${target}."
    TEST_FILTER "${filter}"
    DISCOVERY_MODE PRE_TEST
    # Listing starts a sanitized executable on a busy machine.
    DISCOVERY_TIMEOUT ${OV_HANG_GUARD_SECONDS}
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      ENVIRONMENT_MODIFICATION "OV_TEST_DATA=set:${PROJECT_SOURCE_DIR}/tests/data"
      TIMEOUT ${OV_HANG_GUARD_SECONDS}
      ${ARGN})
endfunction()

# ov_add_test(<target> FOLDER <tests/dir>... LIBS <library>... [GUI]
#             [LOCKS <lock>=<filter>...] [HEAVY <filter>])
# One GoogleTest executable of every .cpp in the folders; CTest runs each case
# on its own (ov_discover_cases), in parallel with the others.  Cases that
# share something outside their process (a file at a fixed place) must not
# overlap: each LOCKS entry names a lock and the cases that take it, as a
# GoogleTest filter, and CTest runs no two cases of one lock at once.  HEAVY
# cases run four processes side by side for minutes: CTest counts them as
# four of its jobs.
# GUI tests run on a QApplication and may use QTest.
function(ov_add_test target)
  cmake_parse_arguments(ARG "GUI" "HEAVY" "FOLDER;LIBS;LOCKS" ${ARGN})
  ov_require_libraries(${target} ${ARG_LIBS})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDER)
    ov_require_folder(${target} ${folder})
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "${target}: the folders ${ARG_FOLDER} hold no test source")
  endif()
  add_executable(${target} ${sources})
  ov_link_whole(${target} ${ARG_LIBS})
  if(ARG_GUI)
    # Widgets need a QApplication; the tests drive them with QTest.
    target_link_libraries(${target} PRIVATE ov_guitestmain GTest::gtest Qt5::Widgets Qt5::Test)
  else()
    target_link_libraries(${target} PRIVATE ov_testmain GTest::gtest)
  endif()
  set(apart) # filters of the cases registered with properties of their own
  foreach(entry IN LISTS ARG_LOCKS)
    string(FIND "${entry}" "=" at)
    if(at LESS 1)
      message(FATAL_ERROR "${target}: LOCKS entry ${entry} is not <lock>=<filter>")
    endif()
    string(SUBSTRING "${entry}" 0 ${at} lock)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 filter)
    ov_discover_cases(${target} "${filter}" RESOURCE_LOCK "${lock}")
    list(APPEND apart "${filter}")
  endforeach()
  if(ARG_HEAVY)
    ov_discover_cases(${target} "${ARG_HEAVY}" PROCESSORS 4)
    list(APPEND apart "${ARG_HEAVY}")
  endif()
  if(apart)
    list(JOIN apart ":" filters)
    ov_discover_cases(${target} "-${filters}")
  else()
    ov_discover_cases(${target} "")
  endif()
endfunction()

# ov_add_fuzz(<name> SOURCE <file> [SECONDS <n>] [MAX_LEN <bytes>])
# A libFuzzer target, linked with the libraries whose headers its source
# includes and everything they depend on; the test suite runs it for a few
# seconds so a crash fails.  The run starts from the seeds in
# fuzz/corpus/<name>/ and, when there is one, uses the dictionary
# fuzz/dict/<name>.dict; what it finds goes to a folder of the build tree,
# never into the seeds.  MAX_LEN sets the longest input it makes, for a
# target whose faults show only on long inputs.
function(ov_add_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;SECONDS;MAX_LEN" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${name}: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(source "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE}")
  ov_libraries_included(libs "${source}")
  if(NOT libs)
    message(FATAL_ERROR "${name}: ${ARG_SOURCE} includes no library header")
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 5)
  endif()
  add_executable(${name} ${ARG_SOURCE})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  ov_link_whole(${name} ${libs})
  set(inputs)
  if(ARG_MAX_LEN)
    list(APPEND inputs -max_len=${ARG_MAX_LEN})
  endif()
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
           -rss_limit_mb=2048 -timeout=60 ${inputs})
  # -max_total_time ends the run; the limits stop only a hung input or run.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       TIMEOUT ${OV_HANG_GUARD_SECONDS})
endfunction()

# ov_check_resources()
# Stops configuration when two resource files, or one twice, list the same
# resource path: the program would show whichever registered last.  The path
# is the resource's prefix joined with its alias or file name.
function(ov_check_resources)
  file(GLOB_RECURSE qrcs "${PROJECT_SOURCE_DIR}/*.qrc")
  list(FILTER qrcs EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/build/")
  list(FILTER qrcs EXCLUDE REGEX "^${CMAKE_BINARY_DIR}/")
  set(seen)
  foreach(qrc IN LISTS qrcs)
    file(STRINGS "${qrc}" lines)
    set(prefix "/")
    foreach(line IN LISTS lines)
      if(line MATCHES "<qresource[^>]*prefix=\"([^\"]*)\"")
        set(prefix "${CMAKE_MATCH_1}")
      elseif(line MATCHES "<qresource")
        set(prefix "/")
      endif()
      if(line MATCHES "<file[^>]*alias=\"([^\"]+)\"")
        set(name "${CMAKE_MATCH_1}")
      elseif(line MATCHES "<file[^>]*>([^<]+)</file>")
        set(name "${CMAKE_MATCH_1}")
      else()
        continue()
      endif()
      string(REGEX REPLACE "/+" "/" path "/${prefix}/${name}")
      list(FIND seen "${path}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "The resource ${path} is listed twice (${qrc})")
      endif()
      list(APPEND seen "${path}")
    endforeach()
  endforeach()
endfunction()

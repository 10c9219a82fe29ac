# Every class that the code or the tests look up by type among an object's
# children (findChild, findChildren) must declare Q_OBJECT itself: without a
# meta-object of its own the look-up matches any child, and the caller reads
# or writes a foreign object.  qobject_cast checks this when it compiles; the
# child look-ups do not, so this script reads every source for them.
# Qt's own classes are taken as declared; a template parameter must be checked
# by a static_assert on QtPrivate::HasQ_OBJECT_Macro in the same file.
# Run in script mode: cmake -DSOURCE_DIR=... -P qobjectlookup.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources LIST_DIRECTORIES false
  "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(FILTER sources EXCLUDE REGEX "^${SOURCE_DIR}/(build[^/]*|\\.git)/")

set(lookup "find(Child|Children)[ \t\n]*<[ \t\n]*(const[ \t\n]+)?[A-Za-z_][A-Za-z_0-9:]*[ \t\n]*\\*[ \t\n]*>")
set(found 0)
set(failures "")
set(definitions "")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  string(REGEX MATCHALL "${lookup}" uses "${text}")
  foreach(use IN LISTS uses)
    math(EXPR found "${found} + 1")
    string(REGEX REPLACE "${lookup}" "\\0" use "${use}")
    string(REGEX REPLACE "^find(Child|Children)[ \t\n]*<[ \t\n]*(const[ \t\n]+)?" "" name "${use}")
    string(REGEX REPLACE "[ \t\n]*\\*[ \t\n]*>$" "" name "${name}")
    string(REGEX REPLACE "^.*::" "" name "${name}")
    if(name MATCHES "^Q[A-Z]")
      continue()
    endif()
    # A template parameter: the file checks it where it is used.
    if(text MATCHES "template[ \t\n]*<[^>]*(class|typename)[ \t\n]+${name}[ \t\n]*[,>]")
      if(NOT text MATCHES "HasQ_OBJECT_Macro[ \t\n]*<[ \t\n]*${name}[ \t\n]*>")
        string(APPEND failures "  ${source}: template parameter ${name} is looked up without a check for Q_OBJECT\n")
      endif()
      continue()
    endif()
    list(APPEND wanted "${name}")
    list(APPEND wanted_by_${name} "${source}")
  endforeach()
endforeach()

list(REMOVE_DUPLICATES wanted)
foreach(name IN LISTS wanted)
  set(defined "")
  set(declares FALSE)
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" hit REGEX "^[ \t]*class[ \t]+${name}[ \t]*(final[ \t]*)?(:.*)?$")
    if(NOT hit)
      continue()
    endif()
    file(READ "${source}" text)
    # The class body, from its opening brace to the first line that closes a
    # class: Q_OBJECT stands in it.
    string(REGEX MATCH "\n[ \t]*class[ \t]+${name}[ \t\n]*(final[ \t\n]*)?:[^{;]*{(.*)$" body "${text}")
    if(NOT body)
      continue()
    endif()
    set(defined "${source}")
    string(FIND "${body}" "\n};" end)
    string(SUBSTRING "${body}" 0 ${end} body)
    if(body MATCHES "[\n \t]Q_OBJECT[\n \t]")
      set(declares TRUE)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES wanted_by_${name})
  if(NOT defined)
    string(APPEND failures "  ${name} (looked up in ${wanted_by_${name}}): no class definition found\n")
  elseif(NOT declares)
    string(APPEND failures "  ${name} (looked up in ${wanted_by_${name}}): ${defined} declares no Q_OBJECT\n")
  endif()
endforeach()

if(found EQUAL 0)
  message(FATAL_ERROR "no child look-up found under ${SOURCE_DIR}: the pattern no longer matches the code")
endif()
if(failures)
  message(FATAL_ERROR "Classes looked up by type without a meta-object of their own:\n${failures}")
endif()
list(LENGTH wanted classes)
message(STATUS "${found} child look-ups by type; ${classes} classes of the project, each with Q_OBJECT")

# Fails when a folder of the engine includes a header of a folder it must not. The
# subsystems build on each other in one direction only:
#   resource <- graphics, text, audio <- script <- save <- ui <- app
# (text draws on graphics' surfaces; graphics and audio know nothing of each other or of
# text). Every core folder may include the platform's capability headers (platform/*.h);
# only the programs' entries (app/main.cpp, tools/velmira_tool.cpp) name the backends. The tools build on the
# whole core except app/. The platform itself - capability headers and backends - includes
# only platform/ and the header-only resource/byte_order.h, so a backend never needs the
# core to build.
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayering.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(allowed_resource resource)
set(allowed_graphics resource graphics)
set(allowed_text resource graphics text)
set(allowed_audio resource audio)
set(allowed_script resource graphics text audio script)
set(allowed_save resource graphics text audio script save)
set(allowed_ui resource graphics text audio script save ui)
set(allowed_app resource graphics text audio script ui save app)
set(allowed_tools resource graphics text audio script ui save tools)
set(core_folders resource graphics text audio script save ui app tools)

set(offending)
macro(check_source source allowed platform_rule)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue() # a file beside the source (a tool's own helper)
    endif()
    string(REGEX REPLACE "/.*$" "" top "${header}")
    if(top STREQUAL "platform")
      if(platform_rule STREQUAL "interface" AND NOT header MATCHES "^platform/[^/]+\\.h$")
        list(APPEND offending "${shown}: \"${header}\" (only the entry names a backend)")
      endif()
    elseif(NOT top IN_LIST ${allowed})
      list(APPEND offending "${shown}: \"${header}\"")
    endif()
  endforeach()
endmacro()

foreach(folder ${core_folders})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.inc)
  foreach(source ${sources})
    if(source STREQUAL "${SOURCE_DIR}/app/main.cpp" OR
       source STREQUAL "${SOURCE_DIR}/tools/velmira_tool.cpp")
      check_source(${source} allowed_${folder} any)
    else()
      check_source(${source} allowed_${folder} interface)
    endif()
  endforeach()
endforeach()

set(allowed_platform NONE)
file(GLOB_RECURSE sources ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(header MATCHES "/" AND NOT header MATCHES "^platform/"
       AND NOT header STREQUAL "resource/byte_order.h")
      list(APPEND offending "${shown}: \"${header}\" (the platform includes only platform/)")
    endif()
  endforeach()
endforeach()

if(offending)
  list(JOIN offending "\n  " text)
  message(FATAL_ERROR "Includes against the order of the folders:\n  ${text}\n"
                      "A lower folder that needs something of a higher one defines a small "
                      "interface that the higher one implements.")
endif()
message(STATUS "Every folder includes only the folders below it")

# JsonCpp is compiled from Debian's source package (fetched by
# scripts/setup.sh into build-deps/), with its object container replaced by
# our insertion-ordered historic_map so that documents keep their member order.
file(GLOB VELOSTRA_JSONCPP_DIR ${CMAKE_SOURCE_DIR}/build-deps/libjsoncpp-1.9.5*)
list(FILTER VELOSTRA_JSONCPP_DIR EXCLUDE REGEX "\\.(tar|dsc|gz|xz)")
if(NOT VELOSTRA_JSONCPP_DIR OR NOT EXISTS ${VELOSTRA_JSONCPP_DIR}/src/lib_json/json_value.cpp)
  message(FATAL_ERROR "JsonCpp source not found in build-deps/: run scripts/setup.sh (make setup)")
endif()

set(JSONCPP_PATCHED_INCLUDE ${CMAKE_BINARY_DIR}/jsoncpp/include)
file(GLOB jsoncpp_headers ${VELOSTRA_JSONCPP_DIR}/include/json/*.h)
foreach(header ${jsoncpp_headers})
  get_filename_component(name ${header} NAME)
  file(READ ${header} text)
  if(name STREQUAL "value.h")
    set(original "typedef std::map<CZString, Value> ObjectValues;")
    string(FIND "${text}" "${original}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "JsonCpp value.h has no ObjectValues typedef to replace")
    endif()
    string(REPLACE "${original}" "typedef historic_map<CZString, Value> ObjectValues;" text "${text}")
    string(REPLACE "#include <map>" "#include <map>\n#include \"input/historic_map.h\"" text "${text}")
  endif()
  file(WRITE ${JSONCPP_PATCHED_INCLUDE}/json/${name}.tmp "${text}")
  # Rewrite only on change so that a re-configure does not rebuild everything.
  configure_file(${JSONCPP_PATCHED_INCLUDE}/json/${name}.tmp ${JSONCPP_PATCHED_INCLUDE}/json/${name} COPYONLY)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/input/historic_map.h)

add_library(velostra_jsoncpp STATIC
  ${VELOSTRA_JSONCPP_DIR}/src/lib_json/json_reader.cpp
  ${VELOSTRA_JSONCPP_DIR}/src/lib_json/json_value.cpp
  ${VELOSTRA_JSONCPP_DIR}/src/lib_json/json_writer.cpp)
target_include_directories(velostra_jsoncpp BEFORE PUBLIC ${JSONCPP_PATCHED_INCLUDE} ${CMAKE_SOURCE_DIR})
target_include_directories(velostra_jsoncpp PRIVATE ${VELOSTRA_JSONCPP_DIR}/src/lib_json)
target_compile_definitions(velostra_jsoncpp PUBLIC JSON_USE_EXCEPTION=1)

# vornic_layer(<name> [USES <target>...])
#
# Makes the object library vornic_<name> of every source file in and below the current folder.
function(vornic_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" USES)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  add_library(vornic_${name} OBJECT ${sources})
  target_include_directories(vornic_${name}
    PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(vornic_${name} PUBLIC ${arg_USES})
  set_property(GLOBAL APPEND PROPERTY VORNIC_LAYERS vornic_${name})
endfunction()

# One library per folder of src/, each seeing the headers of the layers it
# links and no others (CONTRIBUTING.md).
#
# A layer's headers are included as "<folder>/<name>.h" from an include root
# of the layer's own: a folder in the build tree that holds a link to each
# header of that source folder, and none to the headers of the folders below
# it. A library thus finds the headers of what it links, and an include that
# runs the wrong way is not found. scripts/check-layers, which runs before
# any library builds, names such an include and checks what CMake cannot
# say: the ports, the sibling forms, and that no two folders include each
# other.

find_program(PICTODAY_SH sh REQUIRED)
add_custom_target(pictoday_layers
  COMMAND ${PICTODAY_SH} ${PROJECT_SOURCE_DIR}/scripts/check-layers
  COMMENT "Checking that every include runs down"
  VERBATIM)

# pictoday_layer(<target> STATIC|INTERFACE [<source>...]): the library of the
# calling folder, with its include root.
function(pictoday_layer target type)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  # Made again at each configure, so that a header removed leaves no link.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC COPY_ON_ERROR)
  endforeach()
  add_library(${target} ${type} ${ARGN})
  if(type STREQUAL "INTERFACE")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
    add_dependencies(${target} pictoday_layers)
  endif()
endfunction()

# Code that runs once per user action is built for size: its pages are most
# of what the program keeps resident while it waits in the tray. The engine
# and the picture path (read, decode, compose) are built for speed. A build
# without the program (the fuzzers') keeps the compiler's default.
function(pictoday_built_for_size target)
  if(PICTODAY_GUI)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Os>)
  endif()
endfunction()

function(pictoday_built_for_speed target)
  if(PICTODAY_GUI)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O2>)
  endif()
endfunction()

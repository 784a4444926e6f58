# Warnings as errors in the project's own code, for the builds CI makes
# (.ci/run sets PICTODAY_WERROR=ON for make test, test-asan, test-windows and
# fuzz). A developer's own build keeps them warnings, so that a newer
# compiler's new warning does not stop make test on their machine.
#
# The flag goes on the targets defined under the project's folders alone:
# GoogleTest built from its sources keeps its own flags, and the headers of
# Qt and the other libraries come in as system headers, whose warnings the
# compilers do not report.
option(PICTODAY_WERROR "Treat warnings in the project's own code as errors" OFF)

function(pictoday_werror_under dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${sub} NORMALIZE ours)
    if(ours)
      pictoday_werror_under(${sub})
    endif()
  endforeach()
endfunction()

# Once every folder has defined its targets: at the end of the folder that
# includes this file.
if(PICTODAY_WERROR AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  cmake_language(DEFER CALL pictoday_werror_under ${CMAKE_CURRENT_SOURCE_DIR})
endif()

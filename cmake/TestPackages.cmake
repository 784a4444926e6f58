# PICTODAY_TESTS is ON, OFF or AUTO. AUTO builds the tests where the packages
# they need are installed (scripts/install-deps --test) and leaves them out,
# saying so, where they are not, so that a machine with only what the program
# needs still configures and builds it. ON requires them: make test asks for
# it, so a missing package fails there instead of dropping tests unseen. The
# resolved choice shadows the cache entry for the rest of the configure.
if(NOT PICTODAY_TESTS STREQUAL "AUTO")
  return()
endif()
if(CMAKE_CROSSCOMPILING)
  # The cross build takes GoogleTest's sources from its own packages.
  set(PICTODAY_TESTS ON)
  return()
endif()
set(pictoday_missing "")
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  list(APPEND pictoday_missing "GoogleTest (libgtest-dev)")
endif()
if(PICTODAY_GUI)
  # Qt Test comes with the program's qt6-base-dev.
  find_package(Qt6 QUIET COMPONENTS Qml)
  if(NOT Qt6Qml_FOUND)
    list(APPEND pictoday_missing "Qt Qml (qt6-declarative-dev)")
  endif()
  pkg_check_modules(PICTODAY_PROBE_XCB_RES QUIET xcb-res)
  if(NOT PICTODAY_PROBE_XCB_RES_FOUND)
    list(APPEND pictoday_missing "xcb-res (libxcb-res0-dev)")
  endif()
endif()
if(pictoday_missing)
  list(JOIN pictoday_missing ", " pictoday_missing)
  message(STATUS "Tests left out, missing ${pictoday_missing}: scripts/install-deps --test "
                 "installs them, and make test builds them")
  set(PICTODAY_TESTS OFF)
else()
  set(PICTODAY_TESTS ON)
endif()
unset(pictoday_missing)

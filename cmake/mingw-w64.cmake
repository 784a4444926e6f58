# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads). The
# whole program, against the Qt that scripts/build-qt-mingw builds:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#     -DPICTODAY_QT_PREFIX=$(scripts/build-qt-mingw)
# or only the parts that need no Qt, with -DPICTODAY_GUI=OFF.
# Programs built here run under Wine, each in a throw-away prefix.
# 32-bit Windows with -DPICTODAY_MINGW_TRIPLET=i686-w64-mingw32.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT PICTODAY_MINGW_TRIPLET)
  set(PICTODAY_MINGW_TRIPLET x86_64-w64-mingw32)
endif()
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${PICTODAY_MINGW_TRIPLET})
find_program(CMAKE_C_COMPILER ${PICTODAY_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${PICTODAY_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${PICTODAY_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PICTODAY_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PICTODAY_QT_PREFIX PICTODAY_MINGW_TRIPLET)
if(PICTODAY_QT_PREFIX)
  # Qt's DLLs use the shared C++ runtime; the program shares it with them.
  list(APPEND CMAKE_FIND_ROOT_PATH ${PICTODAY_QT_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${PICTODAY_QT_PREFIX})
  # moc, rcc and uic come from the host's own Qt of the same version.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
else()
  # No runtime DLLs to ship or to find under Wine.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run)

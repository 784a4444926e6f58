# The Windows program's resources: icon, version information and manifest
# (per-monitor DPI awareness, common controls 6), compiled by windres; the
# icon's sizes come from cmake/ProgramIcon.cmake.
set(_win ${CMAKE_CURRENT_BINARY_DIR}/windows)
set(PICTODAY_ICO ${_win}/pictoday.ico)
set(_ico_args)
set(_ico_pngs)
foreach(size 16 24 32 48 64 256)
  list(APPEND _ico_args ${size}:${PICTODAY_ICON_PNG_${size}})
  list(APPEND _ico_pngs ${PICTODAY_ICON_PNG_${size}})
endforeach()
add_custom_command(OUTPUT ${PICTODAY_ICO}
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/make-ico ${PICTODAY_ICO} ${_ico_args}
  DEPENDS ${_ico_pngs} ${PROJECT_SOURCE_DIR}/packaging/windows/make-ico VERBATIM)

# As packaging/copyright has it.
set(PICTODAY_COPYRIGHT "Copyright 2026 The Pictoday authors")
set(PICTODAY_RC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(PICTODAY_RC_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
set(PICTODAY_MANIFEST ${_win}/pictoday.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pictoday.manifest ${PICTODAY_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pictoday.rc.in ${_win}/pictoday.rc @ONLY)
set_source_files_properties(${_win}/pictoday.rc PROPERTIES
  OBJECT_DEPENDS "${PICTODAY_ICO};${PICTODAY_MANIFEST}")
enable_language(RC)
target_sources(pictoday PRIVATE ${_win}/pictoday.rc)

# The C++ runtime Qt's DLLs and the program share.
set(PICTODAY_RUNTIME_DLLS)
if(PICTODAY_QT_PREFIX)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${found}" AND EXISTS "${found}")
      list(APPEND PICTODAY_RUNTIME_DLLS ${found})
    endif()
  endforeach()
endif()

# The zip a Windows user unpacks and runs: the program, Qt's DLLs and only
# the plugins it loads (the platform and the native style; bitmaps need no
# image-format plugin), the runtime, help.chm, an empty data folder, and
# what it says about itself: README.txt, LICENSE.txt and the licences of
# the parts of others it carries, as Debian ships them.
if(PICTODAY_QT_PREFIX)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_bits win64)
  else()
    set(_bits win32)
  endif()
  set(_name pictoday-${PROJECT_VERSION}-${_bits})
  set(_stage ${CMAKE_CURRENT_BINARY_DIR}/zip/${_name})
  set(PICTODAY_ZIP ${CMAKE_CURRENT_BINARY_DIR}/${_name}.zip)
  set(_qt ${PICTODAY_QT_PREFIX})
  # The texts with Windows' line ends; the licences as Debian ships them.
  set(PICTODAY_QT_VERSION ${Qt6_VERSION})
  foreach(text README.txt LICENSE.txt)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/${text} ${_win}/${text} @ONLY
                   NEWLINE_STYLE CRLF)
  endforeach()
  # The host's Qt comes from the same source (libqt6core6, libqt6core6t64...).
  file(GLOB _qt_copyright /usr/share/doc/libqt6core6*/copyright)
  list(APPEND _qt_copyright /usr/share/doc/libqt6core6/copyright)
  list(GET _qt_copyright 0 _qt_copyright)
  set(_licences
    LGPL-3.txt /usr/share/common-licenses/LGPL-3
    GPL-3.txt /usr/share/common-licenses/GPL-3
    Qt.txt ${_qt_copyright}
    GCC.txt /usr/share/doc/gcc-mingw-w64-base/copyright
    MinGW-w64.txt /usr/share/doc/mingw-w64-common/copyright)
  set(_licence_copies)
  set(_licence_sources)
  while(_licences)
    list(POP_FRONT _licences name source)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${source} not found (scripts/install-deps --windows installs it)")
    endif()
    list(APPEND _licence_copies COMMAND ${CMAKE_COMMAND} -E copy ${source} ${_stage}/licences/${name})
    list(APPEND _licence_sources ${source})
  endwhile()
  set(_stage_binaries ${_stage}/pictoday.exe ${_stage}/platforms/qwindows.dll
      ${_stage}/styles/qwindowsvistastyle.dll)
  foreach(dll ${_qt}/bin/Qt6Core.dll ${_qt}/bin/Qt6Gui.dll ${_qt}/bin/Qt6Widgets.dll
              ${PICTODAY_RUNTIME_DLLS})
    get_filename_component(dll ${dll} NAME)
    list(APPEND _stage_binaries ${_stage}/${dll})
  endforeach()
  add_custom_command(OUTPUT ${PICTODAY_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}/data ${_stage}/platforms ${_stage}/styles
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pictoday> ${CMAKE_CURRENT_BINARY_DIR}/help.chm
            ${_qt}/bin/Qt6Core.dll ${_qt}/bin/Qt6Gui.dll ${_qt}/bin/Qt6Widgets.dll
            ${PICTODAY_RUNTIME_DLLS} ${_stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${_qt}/plugins/platforms/qwindows.dll ${_stage}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy ${_qt}/plugins/styles/qwindowsvistastyle.dll ${_stage}/styles
    COMMAND ${CMAKE_COMMAND} -E copy ${_win}/README.txt ${_win}/LICENSE.txt ${_stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}/licences
    ${_licence_copies}
    # Debian's runtime DLLs keep their symbols: a third of the zip.
    COMMAND ${CMAKE_STRIP} --strip-unneeded ${_stage_binaries}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${PICTODAY_ZIP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_CURRENT_BINARY_DIR}/zip
            ${CMAKE_COMMAND} -E tar cf ${PICTODAY_ZIP} --format=zip ${_name}
    DEPENDS pictoday pictoday_help ${CMAKE_CURRENT_BINARY_DIR}/help.chm ${_win}/README.txt
            ${_win}/LICENSE.txt ${_licence_sources}
    COMMENT "Packing ${_name}.zip"
    VERBATIM)
  add_custom_target(package_zip ALL DEPENDS ${PICTODAY_ZIP})
endif()

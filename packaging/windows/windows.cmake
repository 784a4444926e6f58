# The Windows program's resources: icon, version information and manifest
# (per-monitor DPI awareness, common controls 6), compiled by windres.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: it renders the icon (Debian package "
                      "librsvg2-bin; scripts/install-deps installs it)")
endif()
set(_win ${CMAKE_CURRENT_BINARY_DIR}/windows)
set(PICTODAY_ICO ${_win}/pictoday.ico)
set(_ico_args)
set(_ico_pngs)
foreach(size 16 24 32 48 64 256)
  add_custom_command(OUTPUT ${_win}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_win}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${_win}/icon-${size}.png
            ${PROJECT_SOURCE_DIR}/packaging/pictoday.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/pictoday.svg VERBATIM)
  list(APPEND _ico_args ${size}:${_win}/icon-${size}.png)
  list(APPEND _ico_pngs ${_win}/icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${PICTODAY_ICO}
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/make-ico ${PICTODAY_ICO} ${_ico_args}
  DEPENDS ${_ico_pngs} ${PROJECT_SOURCE_DIR}/packaging/windows/make-ico VERBATIM)

set(PICTODAY_RC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(PICTODAY_RC_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
set(PICTODAY_MANIFEST ${_win}/pictoday.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pictoday.manifest ${PICTODAY_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pictoday.rc.in ${_win}/pictoday.rc @ONLY)
set_source_files_properties(${_win}/pictoday.rc PROPERTIES
  OBJECT_DEPENDS "${PICTODAY_ICO};${PICTODAY_MANIFEST}")
enable_language(RC)
target_sources(pictoday PRIVATE ${_win}/pictoday.rc)

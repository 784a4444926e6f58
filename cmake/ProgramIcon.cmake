# The program's icon is drawn once, in packaging/pictoday.svg. rsvg-convert
# renders it here, each size once, for the installed icons, the Windows .ico
# and the pixels built into the program (PICTODAY_ICON_PNG_<size>).
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: it renders the icons (Debian package "
                      "librsvg2-bin; scripts/install-deps installs it)")
endif()
set(PICTODAY_SVG ${PROJECT_SOURCE_DIR}/packaging/pictoday.svg)
set(_pngs)
foreach(size 16 24 32 48 64 128 256)
  set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/pictoday.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PICTODAY_SVG}
    DEPENDS ${PICTODAY_SVG} VERBATIM)
  set(PICTODAY_ICON_PNG_${size} ${png})
  list(APPEND _pngs ${png})
endforeach()
add_custom_target(pictoday_icon_pngs ALL DEPENDS ${_pngs})

# The sizes the program carries as premultiplied ARGB32 words, so that its
# window and tray icon need no image-format plugin at start.
set(PICTODAY_PROGRAM_ICON_SIZES 16 32 48 64)
find_package(Python3 3.7 REQUIRED COMPONENTS Interpreter)
set(PICTODAY_ICON_WORDS ${PROJECT_BINARY_DIR}/generated/app/IconWords.h)
set(_program_pngs)
foreach(size IN LISTS PICTODAY_PROGRAM_ICON_SIZES)
  list(APPEND _program_pngs ${PICTODAY_ICON_PNG_${size}})
endforeach()
add_custom_command(OUTPUT ${PICTODAY_ICON_WORDS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/app
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/icon-words
          ${PICTODAY_ICON_WORDS} ${_program_pngs}
  DEPENDS ${_program_pngs} ${PROJECT_SOURCE_DIR}/packaging/icon-words VERBATIM)
# For the program's library, in src/app: the renderings first, so that no
# other generator runs their rules twice at once.
add_custom_target(pictoday_icon_words DEPENDS ${PICTODAY_ICON_WORDS})
add_dependencies(pictoday_icon_words pictoday_icon_pngs)

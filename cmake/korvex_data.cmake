# The data archives and the tool that writes them.

# The data archives are read through libarchive.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
target_link_libraries(vendrel_core PUBLIC PkgConfig::LIBARCHIVE)

# The archive writer: a library (the tests build fixtures with it) and the
# command-line tool the build packs data/ with.
add_library(rar_writer STATIC ${CMAKE_SOURCE_DIR}/tools/archive/rar_writer.cpp)
target_include_directories(rar_writer PUBLIC ${CMAKE_SOURCE_DIR}/tools/archive)
add_executable(korvex_archive ${CMAKE_SOURCE_DIR}/tools/archive/main.cpp)
target_link_libraries(korvex_archive PRIVATE rar_writer)

# Font sheets, rendered at build time from the DejaVu faces of the system
# (Debian fonts-dejavu-core) into generated_data/data/fonts/, which is packed
# together with data/.
find_package(Freetype REQUIRED)
add_executable(korvex_font_sheet ${CMAKE_SOURCE_DIR}/tools/fonts/font_sheet.cpp)
target_link_libraries(korvex_font_sheet PRIVATE Freetype::Freetype)
set(KORVEX_DEJAVU_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of the DejaVu TrueType faces")
set(KORVEX_GENERATED_DATA ${CMAKE_BINARY_DIR}/generated_data)
set(KORVEX_FONT_SHEETS)
# name, face, sheet size in pixels: the title font is drawn large.
foreach(sheet "zerothre DejaVuSans.ttf 512" "kremlin DejaVuSans-Bold.ttf 1024"
              "bitlow DejaVuSansMono-Bold.ttf 512" "lucon DejaVuSansMono.ttf 512")
  separate_arguments(sheet)
  list(GET sheet 0 font_name)
  list(GET sheet 1 font_face)
  list(GET sheet 2 font_size)
  if(NOT EXISTS ${KORVEX_DEJAVU_DIR}/${font_face})
    message(FATAL_ERROR "${KORVEX_DEJAVU_DIR}/${font_face} is missing: run tools/install_deps.sh")
  endif()
  set(font_sheet ${KORVEX_GENERATED_DATA}/data/fonts/${font_name}.bmp)
  add_custom_command(
    OUTPUT ${font_sheet}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_GENERATED_DATA}/data/fonts
    COMMAND korvex_font_sheet ${KORVEX_DEJAVU_DIR}/${font_face} ${font_sheet} ${font_size}
    DEPENDS korvex_font_sheet ${KORVEX_DEJAVU_DIR}/${font_face}
    COMMENT "Rendering the font sheet ${font_name}"
    VERBATIM)
  list(APPEND KORVEX_FONT_SHEETS ${font_sheet})
endforeach()

# Unit pictures, drawn at build time into generated_data/data/graphics/ and
# packed with data/. The stamp stands for the whole set of pictures.
add_executable(korvex_unit_pictures ${CMAKE_SOURCE_DIR}/tools/pictures/unit_pictures.cpp)
# The map's land, sea and radar pictures, drawn from the sea mask.
add_executable(korvex_map_pictures ${CMAKE_SOURCE_DIR}/tools/pictures/map_pictures.cpp)
# The glow over past strikes and the incoming-nuke symbol.
add_executable(korvex_map_effect_pictures ${CMAKE_SOURCE_DIR}/tools/pictures/map_effect_pictures.cpp)
# The pointer overlay's target cursor, arrow and mouse-button icons.
add_executable(korvex_overlay_pictures ${CMAKE_SOURCE_DIR}/tools/pictures/overlay_pictures.cpp)
# The mouse pointers, the window-moving one also shown while the map is
# dragged.
add_executable(korvex_cursor_pictures ${CMAKE_SOURCE_DIR}/tools/pictures/cursor_pictures.cpp)
set(KORVEX_UNIT_PICTURES_STAMP ${CMAKE_BINARY_DIR}/unit_pictures.stamp)
add_custom_command(
  OUTPUT ${KORVEX_UNIT_PICTURES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORVEX_GENERATED_DATA}/data/graphics
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_GENERATED_DATA}/data/graphics
  COMMAND korvex_unit_pictures ${KORVEX_GENERATED_DATA}/data/graphics
  COMMAND korvex_map_pictures ${CMAKE_SOURCE_DIR}/data/earth/sailable.bmp ${KORVEX_GENERATED_DATA}/data/graphics
  COMMAND korvex_map_effect_pictures ${KORVEX_GENERATED_DATA}/data/graphics
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORVEX_GENERATED_DATA}/data/gui
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_GENERATED_DATA}/data/gui
  COMMAND korvex_overlay_pictures ${KORVEX_GENERATED_DATA}/data
  COMMAND korvex_cursor_pictures ${KORVEX_GENERATED_DATA}/data/gui
  COMMAND ${CMAKE_COMMAND} -E touch ${KORVEX_UNIT_PICTURES_STAMP}
  DEPENDS korvex_unit_pictures korvex_map_pictures korvex_map_effect_pictures korvex_overlay_pictures korvex_cursor_pictures ${CMAKE_SOURCE_DIR}/data/earth/sailable.bmp
  COMMENT "Drawing the unit pictures"
  VERBATIM)

# The lobby's small world map and slot arrow, drawn after the unit pictures
# have emptied the graphics folder.
add_executable(korvex_lobby_pictures ${CMAKE_SOURCE_DIR}/tools/pictures/lobby_pictures.cpp)
set(KORVEX_LOBBY_PICTURES_STAMP ${CMAKE_BINARY_DIR}/lobby_pictures.stamp)
add_custom_command(
  OUTPUT ${KORVEX_LOBBY_PICTURES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_GENERATED_DATA}/data/graphics ${KORVEX_GENERATED_DATA}/data/gui
  COMMAND korvex_lobby_pictures ${CMAKE_SOURCE_DIR}/data/earth/sailable.bmp ${KORVEX_GENERATED_DATA}/data
  COMMAND ${CMAKE_COMMAND} -E touch ${KORVEX_LOBBY_PICTURES_STAMP}
  DEPENDS korvex_lobby_pictures ${CMAKE_SOURCE_DIR}/data/earth/sailable.bmp ${KORVEX_UNIT_PICTURES_STAMP}
  COMMENT "Drawing the lobby pictures"
  VERBATIM)

# The in-game panels' pictures, drawn after the unit pictures have emptied
# the graphics folder.
add_executable(korvex_panel_pictures ${CMAKE_SOURCE_DIR}/tools/pictures/panel_pictures.cpp)
set(KORVEX_PANEL_PICTURES_STAMP ${CMAKE_BINARY_DIR}/panel_pictures.stamp)
add_custom_command(
  OUTPUT ${KORVEX_PANEL_PICTURES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_GENERATED_DATA}/data/graphics ${KORVEX_GENERATED_DATA}/data/gui
  COMMAND korvex_panel_pictures ${KORVEX_GENERATED_DATA}/data
  COMMAND ${CMAKE_COMMAND} -E touch ${KORVEX_PANEL_PICTURES_STAMP}
  DEPENDS korvex_panel_pictures ${KORVEX_UNIT_PICTURES_STAMP}
  COMMENT "Drawing the panel pictures"
  VERBATIM)

# main.dat beside the executable. The glob is re-checked on every build, so
# a file added under data/ re-packs the archive as well as a changed one.
file(GLOB_RECURSE KORVEX_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
# The sound blueprints go into sounds.dat instead (cmake/korvex_sounds.cmake).
list(FILTER KORVEX_DATA_FILES EXCLUDE REGEX "/data/(sounds\\.txt|effects\\.txt|sounds/.*)$")
# A removed file changes no dependency's time stamp, only the list: the list
# is written out (touched only when it differs) so that removing re-packs too.
string(REPLACE ";" "\n" KORVEX_DATA_LIST "${KORVEX_DATA_FILES}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/main_dat_files.txt CONTENT "${KORVEX_DATA_LIST}\n")
set(KORVEX_MAIN_DAT ${CMAKE_BINARY_DIR}/main.dat)
add_custom_command(
  OUTPUT ${KORVEX_MAIN_DAT}
  # data/ and the generated files are laid out side by side in a fresh
  # folder, so the archive holds exactly what is there now.
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/data_stage
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/data_stage/data
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KORVEX_GENERATED_DATA}/data ${CMAKE_BINARY_DIR}/data_stage/data
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/data_stage/data/sounds.txt
          ${CMAKE_BINARY_DIR}/data_stage/data/effects.txt ${CMAKE_BINARY_DIR}/data_stage/data/sounds
  COMMAND korvex_archive -C ${CMAKE_BINARY_DIR}/data_stage ${KORVEX_MAIN_DAT} data
  DEPENDS korvex_archive ${KORVEX_DATA_FILES} ${CMAKE_BINARY_DIR}/main_dat_files.txt ${KORVEX_FONT_SHEETS}
          ${KORVEX_UNIT_PICTURES_STAMP} ${KORVEX_LOBBY_PICTURES_STAMP} ${KORVEX_PANEL_PICTURES_STAMP}
  COMMENT "Packing data/ into main.dat"
  VERBATIM)
add_custom_target(korvex_main_dat ALL DEPENDS ${KORVEX_MAIN_DAT})

# The game and the test programs are defined after this file is read; tie
# them to the archive once the whole project has been read.
function(korvex_depend_on_data)
  foreach(target korvex core_tests gui_tests gui_xvfb_tests world_tests world_xvfb_tests)
    if(TARGET ${target})
      add_dependencies(${target} korvex_main_dat)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korvex_depend_on_data)

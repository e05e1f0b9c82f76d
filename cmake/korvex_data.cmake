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

# main.dat beside the executable. The glob is re-checked on every build, so
# a file added under data/ re-packs the archive as well as a changed one.
file(GLOB_RECURSE KORVEX_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
# A removed file changes no dependency's time stamp, only the list: the list
# is written out (touched only when it differs) so that removing re-packs too.
string(REPLACE ";" "\n" KORVEX_DATA_LIST "${KORVEX_DATA_FILES}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/main_dat_files.txt CONTENT "${KORVEX_DATA_LIST}\n")
set(KORVEX_MAIN_DAT ${CMAKE_BINARY_DIR}/main.dat)
add_custom_command(
  OUTPUT ${KORVEX_MAIN_DAT}
  COMMAND korvex_archive -C ${CMAKE_SOURCE_DIR} ${KORVEX_MAIN_DAT} data
  DEPENDS korvex_archive ${KORVEX_DATA_FILES} ${CMAKE_BINARY_DIR}/main_dat_files.txt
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

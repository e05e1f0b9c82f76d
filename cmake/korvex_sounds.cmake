# The sample generator and what it writes at build time. Every sound is
# synthesised by tools/sounds/ on libvorbisenc with fixed stream serials and
# noise seeds, so a rebuild writes the same bytes.

pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
add_executable(korvex_sounds ${CMAKE_SOURCE_DIR}/tools/sounds/sound_generator.cpp)
target_link_libraries(korvex_sounds PRIVATE PkgConfig::VORBISENC)

# The samples the tests decode and play, laid out as the game asks for them
# ("data/sounds/<name>.ogg") under a folder of their own.
set(KORVEX_SOUND_FIXTURES ${CMAKE_BINARY_DIR}/sound_fixtures)
set(KORVEX_SOUND_FIXTURE_FILES)
foreach(name tone440_mono chord_stereo noise_mono)
  list(APPEND KORVEX_SOUND_FIXTURE_FILES ${KORVEX_SOUND_FIXTURES}/data/sounds/${name}.ogg)
endforeach()
add_custom_command(
  OUTPUT ${KORVEX_SOUND_FIXTURE_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_SOUND_FIXTURES}/data/sounds
  COMMAND korvex_sounds fixtures ${KORVEX_SOUND_FIXTURES}/data/sounds
  DEPENDS korvex_sounds
  COMMENT "Synthesising the test samples"
  VERBATIM)
add_custom_target(korvex_sound_fixtures DEPENDS ${KORVEX_SOUND_FIXTURE_FILES})

# The game's own samples, synthesised at build time (not committed), laid out
# as the game asks for them.
set(KORVEX_GAME_SOUNDS ${CMAKE_BINARY_DIR}/generated_sounds)
set(KORVEX_GAME_SOUND_NAMES
  click_a click_b tick_a tick_b alarm_error alarm_level alarm_end siren sonar depthcharge
  explosion_1 explosion_2 explosion_3 bunker_hum music_1 music_2)
set(KORVEX_GAME_SOUND_FILES)
foreach(name ${KORVEX_GAME_SOUND_NAMES})
  list(APPEND KORVEX_GAME_SOUND_FILES ${KORVEX_GAME_SOUNDS}/data/sounds/${name}.ogg)
endforeach()
add_custom_command(
  OUTPUT ${KORVEX_GAME_SOUND_FILES}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORVEX_GAME_SOUNDS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_GAME_SOUNDS}/data/sounds
  COMMAND korvex_sounds game ${KORVEX_GAME_SOUNDS}/data/sounds
  DEPENDS korvex_sounds
  COMMENT "Synthesising the game's samples"
  VERBATIM)

# sounds.dat beside main.dat: the sound blueprints of data/ and the samples,
# nothing else (main.dat leaves them out).
set(KORVEX_SOUND_DATA_FILES ${CMAKE_SOURCE_DIR}/data/sounds.txt ${CMAKE_SOURCE_DIR}/data/effects.txt)
set(KORVEX_SOUNDS_DAT ${CMAKE_BINARY_DIR}/sounds.dat)
add_custom_command(
  OUTPUT ${KORVEX_SOUNDS_DAT}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/sounds_stage
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sounds_stage/data
  COMMAND ${CMAKE_COMMAND} -E copy ${KORVEX_SOUND_DATA_FILES} ${CMAKE_BINARY_DIR}/sounds_stage/data
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KORVEX_GAME_SOUNDS}/data/sounds ${CMAKE_BINARY_DIR}/sounds_stage/data/sounds
  COMMAND korvex_archive -C ${CMAKE_BINARY_DIR}/sounds_stage ${KORVEX_SOUNDS_DAT}
          data/sounds.txt data/effects.txt data/sounds
  DEPENDS korvex_archive ${KORVEX_SOUND_DATA_FILES} ${KORVEX_GAME_SOUND_FILES}
  COMMENT "Packing the sounds into sounds.dat"
  VERBATIM)
add_custom_target(korvex_sounds_dat ALL DEPENDS ${KORVEX_SOUNDS_DAT})

# The game and the tests of the shipped sounds need the archive; tie them to
# it once the whole project has been read.
function(korvex_depend_on_sounds)
  foreach(target korvex world_tests)
    if(TARGET ${target})
      add_dependencies(${target} korvex_sounds_dat)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korvex_depend_on_sounds)

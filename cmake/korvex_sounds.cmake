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

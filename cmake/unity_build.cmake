# Unity builds (-DCMAKE_UNITY_BUILD=ON, as the test command builds) compile
# the sources of each library and test program in batches, so that the
# headers they share are read once a batch rather than once a file. The
# sources below keep a translation unit of their own: each has file-local
# names (anonymous namespaces, statics) that another file of its target
# uses too, which one batch cannot hold twice.
set(KORVEX_UNITY_SEPARATE
  contrib/Vendrel/interface/components/file_dialog.cpp
  contrib/Vendrel/interface/sound_parameter_editor.cpp
  contrib/Vendrel/interface/sound_purge_window.cpp
  contrib/Vendrel/interface/sound_sample_group_editor.cpp
  contrib/Vendrel/lib/metaserver/metaserver.cpp
  contrib/Vendrel/lib/sound/sound_instance.cpp
  source/interface/connecting_window.cpp
  source/interface/diplomacy_confirm.cpp
  source/interface/fading_window.cpp
  source/interface/interface.cpp
  source/interface/main_menu.cpp
  source/interface/mods_window.cpp
  source/interface/options_window.cpp
  source/interface/scores_window.cpp
  source/interface/toolbar.cpp
  source/interface/tutorial_menu.cpp
  source/interface/tutorial_popup.cpp
  source/interface/tutorial_window.cpp
  source/interface/vote_window.cpp
  source/interface/whiteboard_panel.cpp
  source/interface/world_status_window.cpp
  source/korvex.cpp
  source/network/server_tick.cpp
  source/renderer/lobby_renderer.cpp
  source/renderer/map_renderer_frame.cpp
  source/renderer/map_renderer_input.cpp
  source/renderer/map_renderer_objects.cpp
  source/renderer/map_renderer_popups.cpp
  source/world/bomber.cpp
  source/world/carrier.cpp
  source/world/fighter.cpp
  source/world/fleet.cpp
  source/world/fleet_ai.cpp
  source/world/gun_fire.cpp
  source/world/voting_system.cpp
  source/world/world_nukes.cpp
  source/world/world_object.cpp
  source/world/world_radar.cpp
  tests/contrib/Vendrel/interface/interface_xvfb_test.cpp
  tests/contrib/Vendrel/interface/sound_editor_xvfb_test.cpp
  tests/contrib/Vendrel/interface/sound_effect_editor_test.cpp
  tests/contrib/Vendrel/interface/sound_parameter_editor_test.cpp
  tests/contrib/Vendrel/interface/sound_windows_xvfb_test.cpp
  tests/contrib/Vendrel/lib/jorrel/status_icon_xvfb_test.cpp
  tests/contrib/Vendrel/lib/jorrel/window_manager_test.cpp
  tests/contrib/Vendrel/lib/math/fixed_test.cpp
  tests/contrib/Vendrel/lib/render/renderer_xvfb_test.cpp
  tests/contrib/Vendrel/lib/sound/sound_system_output_test.cpp
  tests/contrib/Vendrel/lib/zorbin/hash_table_test.cpp
  tests/e2e/peer_orders.cpp
  tests/e2e/peer_tutorial.cpp
  tests/source/interface/tools_windows_xvfb_test.cpp
  tests/source/interface/tutorial_popup_xvfb_test.cpp
  tests/source/renderer/lobby_service_xvfb_test.cpp
  tests/source/renderer/map_layers_xvfb_test.cpp
  tests/source/world/battle_ship_test.cpp
  tests/source/world/bomber_test.cpp
  tests/source/world/carrier_test.cpp
  tests/source/world/depth_charge_test.cpp
  tests/source/world/sub_test.cpp
  tests/source/world/whiteboard_test.cpp
  tests/source/world/world_geometry_test.cpp
  tests/source/world/world_start_test.cpp
  tests/source/world/world_test.cpp
  tests/test_support.cpp
  tests/udp_relay.cpp
)
list(TRANSFORM KORVEX_UNITY_SEPARATE PREPEND ${CMAKE_SOURCE_DIR}/)
# The properties are set in every folder whose targets take these sources.
set(KORVEX_UNITY_DIRECTORIES ${CMAKE_SOURCE_DIR})
if(KORVEX_TESTS)
  list(APPEND KORVEX_UNITY_DIRECTORIES ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/e2e
       ${CMAKE_SOURCE_DIR}/tests/runner)
endif()
if(KORVEX_FUZZ)
  list(APPEND KORVEX_UNITY_DIRECTORIES ${CMAKE_SOURCE_DIR}/fuzz)
endif()
if(KORVEX_BENCH)
  list(APPEND KORVEX_UNITY_DIRECTORIES ${CMAKE_SOURCE_DIR}/bench)
endif()
set_source_files_properties(${KORVEX_UNITY_SEPARATE} DIRECTORY ${KORVEX_UNITY_DIRECTORIES}
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# A new source whose file-local names meet another file's in a batch fails
# to compile only in a unity build: give the name a file of its own there,
# or list the source above.

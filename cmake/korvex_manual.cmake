# The user manual, "KORVEX User Manual.pdf" beside main.dat, set from its
# groff source. Without groff's PDF device (Debian's groff package) the game
# builds without it and says so when asked to open it.
find_program(KORVEX_GROFF groff)
find_program(KORVEX_GROPDF gropdf)
if(KORVEX_GROFF AND KORVEX_GROPDF)
  set(KORVEX_MANUAL "${CMAKE_BINARY_DIR}/KORVEX User Manual.pdf")
  add_custom_command(
    OUTPUT ${KORVEX_MANUAL}
    COMMAND ${KORVEX_GROFF} -ms -t -Tpdf ${CMAKE_SOURCE_DIR}/docs/user_manual.ms > ${KORVEX_MANUAL}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/user_manual.ms
    COMMENT "Setting the user manual"
    VERBATIM)
  add_custom_target(korvex_manual ALL DEPENDS ${KORVEX_MANUAL})
else()
  message(STATUS "groff with its PDF device not found: the user manual is not built")
endif()

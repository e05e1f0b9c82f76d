# Plays korvex_runner games and compares their outputs.
# -DRUNNER=<runner> -DOUT=<folder for the outputs> [-DLIMIT=<ticks>]
# Without LIMIT every game is played to its end. The sanitizer build plays
# too slowly for that within the time the whole test run is allowed: there
# LIMIT stops each game after that many ticks.

set(limit_args)
if(DEFINED LIMIT)
  set(limit_args --max-ticks ${LIMIT})
endif()

# Plays one game into ${OUT}/<name>.txt and checks its lines: one per tick,
# then "end <winner> <score of each team> <ticks>". The winner is a team id,
# 999 for a stalemate, or -1 when the tick limit cut the game short. Sets
# <name> to the output in the caller.
function(run_runner name seed teams)
  set(command_args --seed ${seed} --teams ${teams} ${limit_args})
  execute_process(COMMAND ${RUNNER} ${command_args}
    OUTPUT_FILE ${OUT}/${name}.txt ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(JOIN " " args ${command_args})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "korvex_runner ${args} exited with ${rc}: ${err}")
  endif()
  file(READ ${OUT}/${name}.txt text)
  if(NOT text MATCHES "\nend (-?[0-9]+)(( -?[0-9]+)+) ([0-9]+)\n$")
    message(FATAL_ERROR "korvex_runner ${args}: no end line, see ${OUT}/${name}.txt")
  endif()
  set(winner ${CMAKE_MATCH_1})
  set(ticks ${CMAKE_MATCH_4})
  set(end_line "end ${winner}${CMAKE_MATCH_2} ${ticks}")
  string(STRIP "${CMAKE_MATCH_2}" scores)
  string(REPLACE " " ";" scores "${scores}")

  list(LENGTH scores score_count)
  if(NOT score_count EQUAL teams)
    message(FATAL_ERROR "korvex_runner ${args}: ${score_count} scores for ${teams} teams: ${end_line}")
  endif()
  string(REGEX MATCHALL "\n" lines "${text}")
  list(LENGTH lines line_count)
  math(EXPR expected "${ticks} + 1")
  if(NOT line_count EQUAL expected)
    message(FATAL_ERROR "korvex_runner ${args}: ${line_count} lines for ${ticks} ticks and the end line")
  endif()
  if(NOT text MATCHES "^1 " OR NOT text MATCHES "\n${ticks} [^\n]*\nend ")
    message(FATAL_ERROR "korvex_runner ${args}: the tick lines do not count 1 to ${ticks}")
  endif()

  if(winner EQUAL -1)
    if(NOT DEFINED LIMIT)
      message(FATAL_ERROR "korvex_runner ${args}: the game stopped unfinished: ${end_line}")
    elseif(NOT ticks EQUAL LIMIT)
      message(FATAL_ERROR "korvex_runner ${args}: cut short after ${ticks} ticks, not ${LIMIT}")
    endif()
  else()
    if(DEFINED LIMIT AND ticks GREATER LIMIT)
      message(FATAL_ERROR "korvex_runner ${args}: played ${ticks} ticks past the limit")
    endif()
    # The best score wins, the earlier team of equal ones; a winner needs a
    # score above 0, and without one the game is a stalemate.
    set(best 0)
    set(best_team 999)
    set(team 0)
    foreach(score ${scores})
      if(score GREATER best)
        set(best ${score})
        set(best_team ${team})
      endif()
      math(EXPR team "${team} + 1")
    endforeach()
    if(NOT winner EQUAL best_team)
      message(FATAL_ERROR "korvex_runner ${args}: the end line names ${winner}, the scores ${best_team}: ${end_line}")
    endif()
  endif()
  set(${name} "${text}" PARENT_SCOPE)
endfunction()

run_runner(first 1 4)
run_runner(second 1 4)
run_runner(other 2 4)
run_runner(seven 1 7)

if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs of seed 1 differ: compare ${OUT}/first.txt and ${OUT}/second.txt")
endif()
if(first STREQUAL other)
  message(FATAL_ERROR "seeds 1 and 2 print the same lines")
endif()

foreach(bad "--teams;4" "--seed;1;--teams;1" "--seed;1;--teams;8" "--seed;x;--teams;4"
            "--seed;1;--teams;4;--max-ticks;-5" "--seed;1;--teams;4;--bogus" "--seed;1;--teams")
  execute_process(COMMAND ${RUNNER} ${bad} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "usage:")
    string(JOIN " " bad ${bad})
    message(FATAL_ERROR "korvex_runner ${bad}: exit ${rc}, expected the usage message and 2")
  endif()
endforeach()

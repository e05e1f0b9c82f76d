# Runs korvex_runner a few times and compares the outputs.
# -DRUNNER=<runner> -DOUT=<folder for the outputs>

function(run_runner name)
  execute_process(COMMAND ${RUNNER} ${ARGN}
    OUTPUT_FILE ${OUT}/${name}.txt ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "korvex_runner ${ARGN} exited with ${rc}: ${err}")
  endif()
  file(READ ${OUT}/${name}.txt text)
  if(NOT text MATCHES "\nend -?[0-9]+( -?[0-9]+)+ [0-9]+\n$")
    message(FATAL_ERROR "korvex_runner ${ARGN}: no end line")
  endif()
  set(${name} "${text}" PARENT_SCOPE)
endfunction()

run_runner(first --seed 1 --teams 4 --max-ticks 300)
run_runner(second --seed 1 --teams 4 --max-ticks 300)
run_runner(other --seed 2 --teams 4 --max-ticks 300)
run_runner(seven --seed 1 --teams 7 --max-ticks 100)

if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs of seed 1 differ: compare ${OUT}/first.txt and ${OUT}/second.txt")
endif()
if(first STREQUAL other)
  message(FATAL_ERROR "seeds 1 and 2 print the same lines")
endif()
string(REGEX MATCHALL "\n" lines "${first}")
list(LENGTH lines count)
if(NOT count EQUAL 301)
  message(FATAL_ERROR "seed 1: ${count} lines, expected 300 ticks and the end line")
endif()

foreach(bad "--teams;4" "--seed;1;--teams;1" "--seed;1;--teams;8" "--seed;x;--teams;4"
            "--seed;1;--teams;4;--max-ticks;-5" "--seed;1;--teams;4;--bogus")
  execute_process(COMMAND ${RUNNER} ${bad} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "usage:")
    message(FATAL_ERROR "korvex_runner ${bad}: exit ${rc}, expected the usage message and 2")
  endif()
endforeach()

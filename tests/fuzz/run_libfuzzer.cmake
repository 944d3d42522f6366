# Runs a libFuzzer binary for a bounded time from a checked-in corpus, with
# new inputs and any finding written into a fresh folder of the build tree:
#   cmake -DFUZZER=<binary> -DCORPUS=<folder> -DWORK=<folder> -DSECONDS=<n> -P run_libfuzzer.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -max_len=8192 -rss_limit_mb=2048 -timeout=10
          -artifact_prefix=${WORK}/findings/ -print_final_stats=1 ${WORK}/corpus ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${WORK}/findings")
endif()

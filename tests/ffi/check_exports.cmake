# Fails unless the shared library exports the bridge's C entry points and
# nothing else: run as cmake -DLIBRARY=<file> -DNM=<nm> -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list the symbols of ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "^.* " "" symbol "${line}")
  if(NOT symbol MATCHES "^(corvel_ffi_|ffi_corvel_ffi_)")
    message(SEND_ERROR "exported but not a bridge entry point: ${symbol}")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
# 103 checksums, the contract version, 4 buffer entry points, clone and free
# for 4 objects, and the operations built so far.
if(count LESS 116)
  message(FATAL_ERROR "only ${count} entry points exported")
endif()
message(STATUS "${count} entry points exported, nothing else")

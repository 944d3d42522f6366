# The camera layer never links the library calls that delete, upload or
# capture through the driver (a driver's capture may write to the card).
# Run with -DNM=<nm> -DOBJECTS=<objects separated by |>.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(checked 0)
foreach(object IN LISTS objects)
  # One object a file, or one a group of the folder's files.
  if(NOT object MATCHES "(/camera/|unity_(app_)?camera_[0-9])")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND ${NM} -u ${object} OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  foreach(call gp_camera_file_delete gp_camera_folder_delete_all gp_camera_folder_put_file
               gp_camera_capture gp_camera_capture_preview)
    if(undefined MATCHES "(^|\n| )${call}(\n|$)")
      message(FATAL_ERROR "${object} calls ${call}")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no camera objects to check")
endif()
message(STATUS "${checked} camera objects checked")

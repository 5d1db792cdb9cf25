# Makes the demo's preset database from its CSV when there is none; never replaces one that exists.
# Called by the build with TOOL (pressidor-presets), DATABASE and CSV.
if(EXISTS ${DATABASE})
  if(${CSV} IS_NEWER_THAN ${DATABASE})
    message(STATUS "Kept ${DATABASE}, older than ${CSV}: remove it to have it made anew from the CSV")
  endif()
  return()
endif()
message(STATUS "Creating the demo preset database ${DATABASE}")
execute_process(COMMAND ${TOOL} create ${DATABASE} ${CSV} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pressidor-presets could not create ${DATABASE}")
endif()

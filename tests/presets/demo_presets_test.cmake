# The build's demo database step: it makes a missing database from the CSV and keeps one that exists, even
# when the CSV is newer. Run by ctest with TOOL, SCRIPT (demo_presets.cmake), CSV and WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(db ${WORK}/Pressidor.mdb)
set(csv ${WORK}/presets.csv)
file(COPY_FILE ${CSV} ${csv})

execute_process(COMMAND ${CMAKE_COMMAND} -DTOOL=${TOOL} -DDATABASE=${db} -DCSV=${csv} -P ${SCRIPT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${db})
  message(FATAL_ERROR "no database made from the CSV")
endif()

# Stands for bounds saved in the demo; a newer CSV must not replace them.
file(WRITE ${db} "kept")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
file(TOUCH ${csv})
execute_process(COMMAND ${CMAKE_COMMAND} -DTOOL=${TOOL} -DDATABASE=${db} -DCSV=${csv} -P ${SCRIPT}
                RESULT_VARIABLE status)
file(READ ${db} content)
if(NOT status EQUAL 0 OR NOT content STREQUAL "kept")
  message(FATAL_ERROR "the existing database was replaced")
endif()
file(REMOVE_RECURSE ${WORK})

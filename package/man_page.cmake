# cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DSUMMARY=... -DVERSION=... -DOUTPUT=PAGE.1.gz -P man_page.cmake
# A man page made from the program's --help, compressed as Debian keeps them; a program whose --help
# help2man cannot read gets a short page that points to --help, so that one program cannot stop the build.
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          ${HELP2MAN} --no-info --no-discard-stderr --version-string=${VERSION} --name=${SUMMARY}
          --output=${page} ${PROGRAM}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(WARNING "help2man could not read '${NAME} --help' (${errors}); writing a short man page")
  string(TOUPPER "${NAME}" upper)
  file(WRITE ${page} ".TH ${upper} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n.SH NAME\n${NAME} \\- ${SUMMARY}\n"
                       ".SH DESCRIPTION\nRun\n.B ${NAME} --help\nfor its options.\n")
endif()
execute_process(COMMAND gzip -9 -n -f ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not compress ${page}")
endif()

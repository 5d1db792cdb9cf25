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
# help2man knows "Usage:" and "Options:"; the other headings of a --help text ("Commands:", "Exit status:")
# become sections of their own, so that each page has the sections Debian's pages have.
file(READ ${page} text)
string(REGEX REPLACE "\n\\.SS \"([A-Z][a-z]+( [a-z]+)*):\"\n" "\n.SH \"\\1\"\n" text "${text}")
string(REGEX REPLACE "\n(\\.PP\n)?([A-Z][a-z]+( [a-z]+)*):\n" "\n.SH \"\\2\"\n" text "${text}")
string(REGEX MATCHALL "\n\\.SH \"[A-Za-z ]+\"\n" headings "${text}")
foreach(heading ${headings})
  string(TOUPPER "${heading}" upper)
  string(REPLACE "${heading}" "${upper}" text "${text}")
endforeach()
file(WRITE ${page} "${text}")
execute_process(COMMAND gzip -9 -n -f ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not compress ${page}")
endif()

# cmake -DINPUT=README.md -DOUTPUT=FILE -DDEMO=/usr/share/pressidor/demo -P installed_readme.cmake
# The README as the package installs it: beside the guides it links to, and naming the programs as they are
# installed on the PATH and the demo where it is installed, instead of their places in a build of the source.
file(READ ${INPUT} text)
string(REGEX REPLACE "build/apps/[a-z]+/(pressidor-[a-z]+)" "\\1" text "${text}")
string(REGEX REPLACE "\\(docs/" "(" text "${text}")
string(REGEX REPLACE "\\[docs/" "[" text "${text}")
string(REGEX REPLACE "(pressidor-[a-z]+[^\n`]*) demo/" "\\1 ${DEMO}/" text "${text}")
string(REGEX REPLACE "(pressidor-check[^\n`]*) demo`" "\\1 ${DEMO}`" text "${text}")
file(WRITE ${OUTPUT} "${text}")

# Installation and the Debian package: the programs with their man pages, the component, the demo project,
# the systemd unit example, and the CMake package with which a host places the page on its own Qt screens.
#
#   cmake --install build --prefix DIR          everything beneath DIR
#   cpack --config build/CPackConfig.cmake      pressidor_VERSION_ARCH.deb and pressidor-dev_VERSION_ARCH.deb
#
# Every executable named pressidor-* anywhere in the build is a program of the package; its man page is made
# from its --help, with its one-line summary from pressidor_summaries below.

include(CMakePackageConfigHelpers)

# Who answers for the Debian packages: whoever builds them for a plant names himself
# (-DPRESSIDOR_MAINTAINER="Name <address>", or DEBFULLNAME and DEBEMAIL as Debian's own tools use).
if(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
  set(maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer_default "Pressidor maintainers <maintainers@pressidor.example>")
endif()
set(PRESSIDOR_MAINTAINER "${maintainer_default}" CACHE STRING "The Debian packages' maintainer: Name <address>")

# The component and the libraries beside it stay in a folder of their own: Pressidor.so is no system library,
# so the package runs no ldconfig for it, which it would for any folder beneath lib/ itself.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(PRESSIDOR_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/pressidor)
else()
  set(PRESSIDOR_LIBDIR lib/pressidor)
endif()
set(PRESSIDOR_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/pressidor)
set(PRESSIDOR_CMAKEDIR lib/cmake/Pressidor)
set(PRESSIDOR_DEMODIR ${CMAKE_INSTALL_DATADIR}/pressidor/demo)
set(PRESSIDOR_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pressidor)
set(PRESSIDOR_DEV_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pressidor-dev)
set(PRESSIDOR_DESIGNERDIR ${QT6_INSTALL_PLUGINS}/designer)

# Relative run paths, so that an installed tree works wherever it was put.
file(RELATIVE_PATH bin_to_lib /root/${CMAKE_INSTALL_BINDIR} /root/${PRESSIDOR_LIBDIR})
file(RELATIVE_PATH designer_to_lib /root/${PRESSIDOR_DESIGNERDIR} /root/${PRESSIDOR_LIBDIR})

set(pressidor_summaries
  "pressidor-panel=one screen of the operator panel with the Pressidor gauge page on it"
  "pressidor-presets=create, fill, export and migrate Pressidor preset databases"
  "pressidor-check=check a Pressidor project before it reaches a panel"
  "pressidor-run=drive a Pressidor page headless through a scenario"
  "pressidor-mqtt=publish a Pressidor project's variables on an MQTT broker and simulate its machines"
  "pressidor-users=add, change and remove the users who may log in at a project's Pressidor panels"
  "pressidor-audit=list and verify the audit trail of a project's Pressidor panels"
  "pressidor-history=export the values a project's Pressidor panels recorded")

function(pressidor_programs dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE" AND t MATCHES "^pressidor-")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    pressidor_programs(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

pressidor_programs(${CMAKE_SOURCE_DIR} programs)
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
  message(WARNING "help2man not found: the programs get no man pages (Debian: help2man)")
endif()
set(man_pages "")
foreach(program ${programs})
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  if(HELP2MAN)
    set(summary "a program of Pressidor, the gauge page of an operator panel")
    foreach(entry ${pressidor_summaries})
      if(entry MATCHES "^${program}=(.*)$")
        set(summary "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
              "-DSUMMARY=${summary}" -DVERSION=${PROJECT_VERSION} -DOUTPUT=${page}
              -P ${CMAKE_SOURCE_DIR}/package/man_page.cmake
      DEPENDS ${program} ${CMAKE_SOURCE_DIR}/package/man_page.cmake
      COMMENT "Man page of ${program}"
      VERBATIM)
    list(APPEND man_pages ${page})
  endif()
endforeach()
if(man_pages)
  add_custom_target(pressidor_man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()

# The demo project, with a preset database made afresh from its CSV: the one in the source tree may hold
# bounds someone saved while trying the demo, and the trail, alarms and history a panel run left beside it.
install(DIRECTORY demo/ DESTINATION ${PRESSIDOR_DEMODIR} COMPONENT runtime
        PATTERN tools EXCLUDE PATTERN "Pressidor.mdb*" EXCLUDE PATTERN "*.db" EXCLUDE PATTERN "*.db-*" EXCLUDE)
if(TARGET pressidor-presets AND EXISTS ${CMAKE_SOURCE_DIR}/demo/Pressidor/presets.csv)
  set(demo_database ${CMAKE_BINARY_DIR}/package/demo/Pressidor.mdb)
  add_custom_command(
    OUTPUT ${demo_database}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package/demo
    COMMAND pressidor-presets create --replace ${demo_database} ${CMAKE_SOURCE_DIR}/demo/Pressidor/presets.csv
    DEPENDS pressidor-presets ${CMAKE_SOURCE_DIR}/demo/Pressidor/presets.csv
    COMMENT "The demo's preset database for the package"
    VERBATIM)
  add_custom_target(pressidor_package_demo_database ALL DEPENDS ${demo_database})
  install(FILES ${demo_database} DESTINATION ${PRESSIDOR_DEMODIR}/Pressidor COMPONENT runtime)
endif()
# The README and the guides it points to, side by side, the README naming the installed programs and demo.
set(installed_readme ${CMAKE_BINARY_DIR}/package/README.md)
add_custom_command(
  OUTPUT ${installed_readme}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/README.md -DOUTPUT=${installed_readme}
          -DDEMO=${PRESSIDOR_PACKAGE_PREFIX}/${PRESSIDOR_DEMODIR} -P ${CMAKE_SOURCE_DIR}/package/installed_readme.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/package/installed_readme.cmake
  COMMENT "The installed README"
  VERBATIM)
add_custom_target(pressidor_installed_readme ALL DEPENDS ${installed_readme})
file(GLOB guides ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${installed_readme} ${guides} DESTINATION ${PRESSIDOR_DOCDIR} COMPONENT runtime)
# Debian's copyright file and changelog in each package's own documentation folder, the changelog compressed
# as Debian keeps it.
configure_file(package/debian/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -9 -n -k -f ${CMAKE_BINARY_DIR}/package/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog
  VERBATIM)
add_custom_target(pressidor_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
foreach(package_docs IN ITEMS "runtime;${PRESSIDOR_DOCDIR}" "development;${PRESSIDOR_DEV_DOCDIR}")
  list(GET package_docs 0 component)
  list(GET package_docs 1 dir)
  install(FILES package/debian/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${dir}
          COMPONENT ${component})
endforeach()
# The web view as a broker's http_dir serves it.
if(TARGET pressidor_web)
  install(DIRECTORY ${PRESSIDOR_WEB_SITE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pressidor/web COMPONENT runtime)
endif()
# The systemd unit example and whatever else deploy/ holds for panel PCs.
if(EXISTS ${CMAKE_SOURCE_DIR}/deploy)
  install(DIRECTORY deploy/ DESTINATION ${PRESSIDOR_DOCDIR}/examples/deploy COMPONENT runtime)
endif()

# The CMake package: the component, the Qt site and the ready page, with every library of ours they link.
function(pressidor_linked out)
  set(todo ${ARGN})
  set(found "")
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST found)
      continue()
    endif()
    list(APPEND found ${t})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${property})
      foreach(lib ${libs})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(TARGET ${lib})
          get_target_property(imported ${lib} IMPORTED)
          if(NOT imported)
            list(APPEND todo ${lib})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The lines of the package config that find what the exported libraries link from outside: pkg-config modules
# as the build found them, Qt by its components, any other NAME::target by find_dependency(NAME).
function(pressidor_dependencies out)
  set(qt_components "")
  set(packages "")
  set(modules "")
  foreach(t ${ARGN})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${property})
      foreach(lib ${libs})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(NOT TARGET ${lib} OR NOT lib MATCHES "^([A-Za-z0-9_]+)::([A-Za-z0-9_]+)$")
          continue()
        endif()
        set(space ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_2})
        if(space STREQUAL "Pressidor")
          continue()
        elseif(space STREQUAL "PkgConfig")
          list(APPEND modules ${name})
        elseif(space STREQUAL "Qt6")
          list(APPEND qt_components ${name})
        elseif(space STREQUAL "SQLite")
          list(APPEND packages SQLite3)
        else()
          list(APPEND packages ${space})
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES qt_components)
  list(REMOVE_DUPLICATES packages)
  list(REMOVE_DUPLICATES modules)
  set(text "")
  if(qt_components)
    list(JOIN qt_components " " joined)
    string(APPEND text "find_dependency(Qt6 COMPONENTS ${joined})\n")
  endif()
  foreach(package ${packages})
    string(APPEND text "find_dependency(${package})\n")
  endforeach()
  if(modules)
    string(APPEND text "find_dependency(PkgConfig)\n")
  endif()
  foreach(module ${modules})
    set(arguments ${__pkg_config_arguments_${module}})
    list(REMOVE_ITEM arguments REQUIRED QUIET IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
    list(JOIN arguments " " names)
    string(APPEND text "if(NOT TARGET PkgConfig::${module})\n"
                       "  pkg_check_modules(${module} QUIET IMPORTED_TARGET ${names})\n"
                       "  if(NOT TARGET PkgConfig::${module})\n"
                       "    set(Pressidor_FOUND FALSE)\n"
                       "    set(Pressidor_NOT_FOUND_MESSAGE \"Pressidor needs the pkg-config module ${names}\")\n"
                       "    return()\n"
                       "  endif()\n"
                       "endif()\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
  set(PRESSIDOR_DEPENDENCY_PACKAGES ${packages} PARENT_SCOPE)
  set(PRESSIDOR_DEPENDENCY_MODULES ${modules} PARENT_SCOPE)
  set(PRESSIDOR_DEPENDENCY_QT ${qt_components} PARENT_SCOPE)
endfunction()

set(have_all TRUE)
foreach(root Pressidor pressidor_qt pressidor_project_page)
  if(NOT TARGET ${root})
    set(have_all FALSE)
  endif()
endforeach()
if(have_all)
  pressidor_linked(export_targets Pressidor pressidor_qt pressidor_project_page)
  # Pressidor::Page is the component; the others are named after their folder: Pressidor::Qt, ::Memory, ...
  foreach(target ${export_targets})
    if(target STREQUAL "Pressidor")
      set(name Page)
    else()
      string(REGEX REPLACE "^pressidor_" "" stem ${target})
      string(REPLACE "_" ";" words ${stem})
      set(name "")
      foreach(word ${words})
        string(SUBSTRING ${word} 0 1 first)
        string(SUBSTRING ${word} 1 -1 rest)
        string(TOUPPER ${first} first)
        string(APPEND name ${first}${rest})
      endforeach()
    endif()
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  endforeach()
  install(TARGETS ${export_targets} EXPORT PressidorTargets
          LIBRARY DESTINATION ${PRESSIDOR_LIBDIR} COMPONENT runtime
          ARCHIVE DESTINATION ${PRESSIDOR_LIBDIR} COMPONENT development)
  install(DIRECTORY control services storage platform DESTINATION ${PRESSIDOR_INCLUDEDIR} COMPONENT development
          FILES_MATCHING PATTERN "*.h" PATTERN recording EXCLUDE)
  install(DIRECTORY embed/page DESTINATION ${PRESSIDOR_INCLUDEDIR}/embed COMPONENT development
          FILES_MATCHING PATTERN "*.h")
  pressidor_dependencies(PRESSIDOR_FIND_DEPENDENCIES ${export_targets})
  install(EXPORT PressidorTargets NAMESPACE Pressidor:: DESTINATION ${PRESSIDOR_CMAKEDIR} COMPONENT development)
  configure_package_config_file(package/PressidorConfig.cmake.in ${CMAKE_BINARY_DIR}/PressidorConfig.cmake
                                INSTALL_DESTINATION ${PRESSIDOR_CMAKEDIR})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/PressidorConfigVersion.cmake COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/PressidorConfig.cmake ${CMAKE_BINARY_DIR}/PressidorConfigVersion.cmake
          DESTINATION ${PRESSIDOR_CMAKEDIR} COMPONENT development)
  install(DIRECTORY examples/host/ DESTINATION ${PRESSIDOR_DEV_DOCDIR}/examples/host COMPONENT development)
endif()
if(TARGET pressidor_designer)
  set_target_properties(pressidor_designer PROPERTIES INSTALL_RPATH "$ORIGIN/${designer_to_lib}")
  install(TARGETS pressidor_designer LIBRARY DESTINATION ${PRESSIDOR_DESIGNERDIR} COMPONENT development)
endif()

include(package/debian.cmake)

# The Debian packages: pressidor (the panel, the tools, the component, the demo project, the man pages and
# the systemd unit example) and pressidor-dev (headers, libraries, CMake package, Designer plugin, the host
# example). Library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pressidor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pressidor")
set(CPACK_PACKAGE_CONTACT "${PRESSIDOR_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${PRESSIDOR_PACKAGE_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Pressidor.so is found in the build, not in any Debian package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME pressidor)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION misc)
# Qt draws its texts with a font from fontconfig; DejaVu has the Latin and the Arabic letters, Noto only looks
# better. libmosquitto is loaded when a panel first uses a broker, so dpkg-shlibdeps does not see it.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-dejavu-core, libmosquitto1")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "fonts-noto-core, mosquitto, mosquitto-clients")
# A summary line, then the long description in lines of at most 80 characters, as Debian shows it.
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "Gauge page of an operator panel: eight pressure gauges per machine\n"
    "The panel program pressidor-panel shows the eight pressure gauges of a machine\n"
    "with setpoint entry within bounds and access levels kept in an SQLite preset\n"
    "database, logins, an audit trail of every change and each gauge's trend.\n"
    "With it come the integrators' tools pressidor-check, pressidor-presets,\n"
    "pressidor-run, pressidor-mqtt, pressidor-users, pressidor-audit and\n"
    "pressidor-history, the component Pressidor.so and the demo project in\n"
    "/usr/share/pressidor/demo.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME pressidor-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# pressidor-dev needs what the package config finds: the Debian packages that hold those files, asked of dpkg.
function(pressidor_owner file out)
  execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND owner MATCHES "^([^:,]+)")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()
set(dev_depends "pressidor (= ${PROJECT_VERSION})" pkg-config)
set(dev_files "")
foreach(component ${PRESSIDOR_DEPENDENCY_QT})
  list(APPEND dev_files ${Qt6${component}_DIR}/Qt6${component}Config.cmake)
endforeach()
foreach(package ${PRESSIDOR_DEPENDENCY_PACKAGES})
  if(${package}_DIR)
    file(GLOB config ${${package}_DIR}/*onfig.cmake)
    list(APPEND dev_files ${config})
  elseif(${package}_LIBRARIES)
    list(APPEND dev_files ${${package}_LIBRARIES})
  endif()
endforeach()
find_program(PKG_CONFIG_PROGRAM pkg-config)
foreach(module ${PRESSIDOR_DEPENDENCY_MODULES})
  set(names ${__pkg_config_arguments_${module}})
  list(REMOVE_ITEM names REQUIRED QUIET IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
  foreach(name ${names})
    execute_process(COMMAND ${PKG_CONFIG_PROGRAM} --variable=pcfiledir ${name} OUTPUT_VARIABLE dir
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    list(APPEND dev_files ${dir}/${name}.pc)
  endforeach()
endforeach()
foreach(file ${dev_files})
  pressidor_owner(${file} owner)
  if(owner)
    list(APPEND dev_depends ${owner})
  else()
    message(STATUS "pressidor-dev: no Debian package found for ${file}")
  endif()
endforeach()
list(REMOVE_DUPLICATES dev_depends)
list(JOIN dev_depends ", " CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS)
# The package config is read by CMake, which a -dev package does not pull in; the description says so.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "cmake (>= 3.25)")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "Gauge page of an operator panel: development files for Qt hosts\n"
    "Headers, libraries and the CMake package with which a Qt application places\n"
    "the Pressidor gauge page on its own screens, the Qt Designer plugin that puts\n"
    "it on a form, and an example host.\n"
    "find_package(Pressidor) needs CMake 3.25 or later (the cmake package).")
include(CPack)

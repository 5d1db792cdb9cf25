# The Debian packages: pressidor (the panel, the tools, the component, the demo project, the man pages and
# the systemd unit example) and pressidor-dev (headers, libraries, CMake package, Designer plugin, the host
# example). Library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pressidor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pressidor")
set(CPACK_PACKAGE_CONTACT "Pressidor maintainers <pressidor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gauge page of an operator panel: eight pressure gauges per machine")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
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
# Qt draws its texts with a font from fontconfig; Arabic needs Noto.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "fonts-noto-core, mosquitto-clients")
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "The panel program pressidor-panel shows the eight pressure gauges of a machine, with setpoint entry "
    "within bounds and access levels kept in an SQLite preset database. With it come the integrators' tools "
    "(pressidor-check, pressidor-presets, pressidor-run, pressidor-mqtt), the component Pressidor.so and the "
    "demo project in /usr/share/pressidor/demo.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME pressidor-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "pressidor (= ${PROJECT_VERSION}), qt6-base-dev, nlohmann-json3-dev, libspdlog-dev, libsqlite3-dev, libmosquitto-dev, pkg-config")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "For host applications: headers, libraries and the CMake package (find_package(Pressidor)) with which a Qt application places "
    "the gauge page on its own screens, the Qt Designer plugin that puts it on a form, and an example host.")
include(CPack)

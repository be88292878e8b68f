# The Debian package (scripts/package-deb.sh): both programs, the desktop entry and
# icon, the udev rule with the rules reloaded on install, and the runtime packages
# the programs need by name.
include(GNUInstallDirs)
# The package script builds the two programs itself; installing never builds the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# hidraw access for the logged-in user; /usr/lib/udev/rules.d under the package's prefix.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-kestrelwizard.rules DESTINATION lib/udev/rules.d)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrelwizard)
set(KW_PACKAGE_MAINTAINER "kestrelwizard developers <kestrelwizard@example.org>"
    CACHE STRING "Maintainer of the Debian package: name and mail address")
# A native package's changelog, compressed without a time stamp.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog
                OUTPUT_FILE ${_changelog} RESULT_VARIABLE _gzip)
if(NOT _gzip EQUAL 0)
  message(FATAL_ERROR "gzip failed on packaging/debian/changelog")
endif()
install(FILES ${_changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrelwizard)
foreach(_page kestrel kestrelwizard)
  set(_man ${CMAKE_CURRENT_BINARY_DIR}/${_page}.1.gz)
  execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/man/${_page}.1
                  OUTPUT_FILE ${_man} RESULT_VARIABLE _gzip)
  if(NOT _gzip EQUAL 0)
    message(FATAL_ERROR "gzip failed on packaging/man/${_page}.1")
  endif()
  install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrelwizard)
set(CPACK_PACKAGE_VENDOR "kestrelwizard developers")
set(CPACK_PACKAGE_CONTACT "${KW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "configuration tool for KRV58 fire detectors
Reads, edits and writes the configuration of KRV58 addressable fire detectors
through the USB dongle or a WEL36 panel's LNK36 module, saves and loads .cfg
settings files, runs a production line and edits a TOV loop module's address
tables. Contains the desktop program kestrelwizard (Polish user interface) and
the command line kestrel, both with a built-in simulator (--simulate).")
# The libraries linked in come from dpkg-shlibdeps (Qt, the C and C++ runtimes);
# hidapi is loaded while running, the platform plugin and the toolkit's Polish texts
# are files: those are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libhidapi-hidraw0, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# Installation layout and the Debian package. The program, the command line and the simulator go
# to bin; what they read at run time to share/handsetdesk, where AppPaths and the report lookup
# find it (QStandardPaths' data folders include <prefix>/share).
include(GNUInstallDirs)

install(TARGETS handsetsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/TransTables)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/TransTables DESTINATION ${CMAKE_INSTALL_DATADIR}/handsetdesk)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/demo DESTINATION ${CMAKE_INSTALL_DATADIR}/handsetdesk)
install(FILES ${PROJECT_SOURCE_DIR}/resources/udev/77-handsetdesk-modemmanager.rules DESTINATION lib/udev/rules.d)
if(HD_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/handsetdesk.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The Tango picture of the reconnect button doubles as the program's icon.
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/network-transmit-receive.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/22x22/apps RENAME handsetdesk.png)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME handsetdesk)
set(CPACK_PACKAGE_VENDOR "HandsetDesk")
set(CPACK_PACKAGE_CONTACT "HandsetDesk maintainers <handsetdesk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Manager for Samsung SGH handsets over AT commands")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION "Phonebook, messages, organizer, call history and media of Samsung SGH handsets of \
2003-2006, with a command line for scripts and a handset simulator on a pseudo-terminal.")
set(CPACK_STRIP_FILES ON)
include(CPack)

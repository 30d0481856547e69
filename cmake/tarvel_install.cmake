# The installed Tarvel folder and its release archive.
#
#   cmake --install build --prefix DIR   lays out DIR/Tarvel/ (the five programs, the icons, the
#                                        sample configuration, the user README) and a desktop
#                                        entry for the launcher in DIR/share/applications/
#   make package                         writes build/tarvel-3.2.0-<system>.zip holding Tarvel/
#
# The folder is self-contained in the way the programs expect: each reads its configuration
# and icons from its own folder and writes its logbook there. It holds no development-build
# mark, so the installed launcher offers no prerequisites check.
set(TARVEL_FOLDER "Tarvel" CACHE STRING "Name of the installed program folder")

if(TARVEL_GUI)
    install(TARGETS conmap kestrow tarvel_gui launcher tarvel_client_web
            RUNTIME DESTINATION ${TARVEL_FOLDER} COMPONENT tarvel)
else()
    install(TARGETS tarvel_client_web RUNTIME DESTINATION ${TARVEL_FOLDER} COMPONENT tarvel)
endif()

file(GLOB tarvel_icons CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*.png)
install(FILES ${tarvel_icons}
              ${PROJECT_SOURCE_DIR}/assets/tarvel.example.json
              ${PROJECT_SOURCE_DIR}/assets/README.txt
              ${PROJECT_SOURCE_DIR}/assets/basemap.LICENSE.txt
              ${PROJECT_SOURCE_DIR}/assets/tarvel-launcher.desktop.in
        DESTINATION ${TARVEL_FOLDER} COMPONENT tarvel)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/assets/install-desktop-entry.sh
        DESTINATION ${TARVEL_FOLDER} COMPONENT tarvel)

# The desktop entry of an installation points at the folder where it was installed, which is
# known only when installing (the --prefix given then).
if(TARVEL_GUI)
    install(CODE "
        set(folder \"\${CMAKE_INSTALL_PREFIX}/${TARVEL_FOLDER}\")
        file(READ \"${PROJECT_SOURCE_DIR}/assets/tarvel-launcher.desktop.in\" entry)
        string(REPLACE \"@TARVEL_DIR@\" \"\${folder}\" entry \"\${entry}\")
        set(desktop_file \"\${CMAKE_INSTALL_PREFIX}/share/applications/tarvel-launcher.desktop\")
        message(STATUS \"Installing: \${desktop_file}\")
        file(WRITE \"\${desktop_file}\" \"\${entry}\")
    " COMPONENT desktop)
endif()

# The release archive holds only the folder: its desktop entry is made by the script inside,
# where the user unpacks it.
set(CPACK_GENERATOR "ZIP")
set(CPACK_PACKAGE_NAME "tarvel")
set(CPACK_PACKAGE_VENDOR "Tarvel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tarvel companion suite for flight-simulator pilots")
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" tarvel_system)
set(CPACK_PACKAGE_FILE_NAME "tarvel-${PROJECT_VERSION}-${tarvel_system}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENTS_ALL tarvel)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_TARVEL_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
# The archive carries the programs without their debugging information.
set(CPACK_STRIP_FILES ON)
include(CPack)

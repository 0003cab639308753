# Debian packages, made by `cpack -G DEB` in a build folder:
#   zeltar-exam    the desktop client and the package tool, with a menu entry, an icon and the
#                  MIME type of exam packages (*.QTZ)
#   zeltar-webapp  the exam server as a systemd service under its own system user
# Package a plain build (RelWithDebInfo or Release). A sanitized build (ZELTAR_SANITIZE) links the
# sanitizer runtimes and is far slower: it is for tests only and must never be packaged.
# scripts/check-packages.sh makes, inspects, installs and starts both packages.

include(GNUInstallDirs)

set(ZELTAR_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
# Installing and cpack take the binaries as built, instead of building every test and benchmark
# first; build zeltar-exam, zeltar-pack and zeltar-webapp before packaging.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(ZELTAR_SANITIZE)
    message(STATUS "Packaging: ZELTAR_SANITIZE is on, so packages from this build are for tests only")
endif()

set(ZELTAR_PACKAGE_COMPONENTS)

if(TARGET zeltar-exam AND TARGET zeltar-pack)
    list(APPEND ZELTAR_PACKAGE_COMPONENTS client)
    install(TARGETS zeltar-exam zeltar-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
    install(FILES ${ZELTAR_PACKAGING_DIR}/zeltar-exam.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT client)
    install(FILES ${ZELTAR_PACKAGING_DIR}/zeltar-exam.svg
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT client)
    install(FILES ${ZELTAR_PACKAGING_DIR}/zeltar-exam-mime.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages RENAME zeltar-exam.xml COMPONENT client)
    install(FILES ${CMAKE_SOURCE_DIR}/docs/package-format.md
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zeltar-exam COMPONENT client)
endif()

if(TARGET zeltar-webapp)
    list(APPEND ZELTAR_PACKAGE_COMPONENTS server)
    install(TARGETS zeltar-webapp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
    # Debian 12 keeps packaged units in /lib/systemd/system.
    install(FILES ${ZELTAR_PACKAGING_DIR}/zeltar-webapp.service DESTINATION /lib/systemd/system COMPONENT server)
    # Root only: an administrator may put a PostgreSQL password here.
    install(FILES ${ZELTAR_PACKAGING_DIR}/zeltar-webapp.default
            DESTINATION /etc/default RENAME zeltar-webapp
            PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT server)
    install(FILES ${CMAKE_SOURCE_DIR}/docs/server.md
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zeltar-webapp COMPONENT server)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeltar)
set(CPACK_PACKAGE_VENDOR "ZELTAR")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZELTAR EXAM maintainers <maintainers@zeltar-exam.invalid>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://zeltar-exam.invalid/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${ZELTAR_PACKAGE_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME zeltar-exam)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION education)
# The first line of each description is its summary.
set(CPACK_DEBIAN_CLIENT_DESCRIPTION
    "ZELTAR EXAM desktop client for taking and authoring school exams
Students sign in to the exam server, take exams from its catalogue or from package files
(*.QTZ) and get their report card; teachers compose, save and upload exam packages.
Includes zeltar-pack, the command-line tool for exam packages.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zeltar-webapp)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION web)
set(CPACK_DEBIAN_SERVER_DESCRIPTION
    "ZELTAR EXAM server: accounts, exam catalogue and score records
Accounts, the exam catalogue of each group, package uploads and downloads, score records and
report cards, on SQLite or PostgreSQL. Runs as the systemd service zeltar-webapp, listening on
127.0.0.1:8080; settings in /etc/default/zeltar-webapp.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${ZELTAR_PACKAGING_DIR}/server/postinst
    ${ZELTAR_PACKAGING_DIR}/server/prerm
    ${ZELTAR_PACKAGING_DIR}/server/postrm
    ${ZELTAR_PACKAGING_DIR}/server/conffiles)

# What the linker cannot see: Qt's platform and SQL plugins, the MP3 decoder and Hangul fonts.
set(ZELTAR_CLIENT_RUNTIME_DEPENDS "qt6-qpa-plugins, gstreamer1.0-plugins-good, fonts-nanum")
set(ZELTAR_SERVER_RUNTIME_DEPENDS "libqt6sql6-sqlite, passwd")
find_program(ZELTAR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZELTAR_DPKG_SHLIBDEPS)
    # The shared libraries each binary links are found and versioned by dpkg-shlibdeps.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "${ZELTAR_CLIENT_RUNTIME_DEPENDS}")
    set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${ZELTAR_SERVER_RUNTIME_DEPENDS}")
else()
    # Debian 12's names of the libraries the binaries link.
    set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
        "${ZELTAR_CLIENT_RUNTIME_DEPENDS}, libqt6core6, libqt6gui6, libqt6widgets6, libqt6network6, "
        "libqt6concurrent6, libqt6core5compat6, libqt6webenginewidgets6, libqt6pdfwidgets6, libqt6multimedia6, "
        "libqt6multimediawidgets6, libzip4")
    set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS
        "${ZELTAR_SERVER_RUNTIME_DEPENDS}, libqt6core6, libqt6sql6, libqt6core5compat6, libzip4, libsodium23, "
        "libcpp-httplib0.11")
    string(REPLACE ";" "" CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "${CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS}")
    string(REPLACE ";" "" CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS}")
endif()
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql, espeak-ng, lame")

include(CPack)

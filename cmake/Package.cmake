# make deb: a Debian package of what `cmake --install` installs, made by CPack's DEB generator
# from the build folder (cd build && cpack). Libraries come from dpkg-shlibdeps, the binaries
# are stripped; the copyright file, the changelog and the manual pages are Debian's layout.

# The manual pages, compressed as Debian keeps them (gzip -9n: no name, no time, the same bytes
# on every build). Done when configuring, so that installing needs no build step of its own.
set(kavelon_man_pages Kavelon kavelon-db kavelon-help kavelon-launch)
foreach(page IN LISTS kavelon_man_pages)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${compressed} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${compressed} DESTINATION share/man/man1)
endforeach()

set(changelog_source ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_source})
execute_process(COMMAND gzip -9nc ${changelog_source} OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION share/doc/kavelon)

# Installing does not build everything first: cpack after `make run`'s build needs only the
# programs, not the tests or the hand-run tools.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavelon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kavelon developers <developers@kavelon.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "journal of transport orders of a cargo-transport business")
set(CPACK_PACKAGE_DESCRIPTION
    "Kavelon is the dispatcher's desktop program of a cargo-transport\n"
    "business: a journal of transport orders and four reference lists\n"
    "(customers, settlements with their distance, vehicles with their tariff,\n"
    "drivers), kept in one database file or on a PostgreSQL server. The\n"
    "package holds the program, the database tool kavelon-db, the help viewer\n"
    "kavelon-help and a desktop menu entry.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The desktop entry names the launcher by the installed prefix, not by CPack's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What the libraries do not say: Qt's Wayland platform for a session without X, and fonts with
# Cyrillic for the faces the program asks for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation, fonts-liberation2, fonts-crosextra-carlito, fonts-crosextra-caladea, fonts-comic-neue")
include(CPack)

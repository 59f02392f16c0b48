# The Debian packages: cpack -G DEB in the build folder makes one package of each install component, with
# the prefix /usr and the configuration in /etc/zentary:
#   zentary_<version>-<revision>_<arch>.deb          the workstation's: the client, its activity library, help and
#                                                    menu entry
#   zentary-server_<version>-<revision>_<arch>.deb   the server's: the service and ztserver, which run PostgreSQL 15
# A workstation installs the first alone and pulls in no database server.
set(ZT_PACKAGE_MAINTAINER "Vostrand Software <support@vostrand.example>" CACHE STRING
    "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentary)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZT_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "Vostrand Software")
set(CPACK_PACKAGE_CONTACT "${ZT_PACKAGE_MAINTAINER}")
# ztserver.conf goes to the absolute ZT_CONFIG_DIR: the packages are staged with DESTDIR, so that /etc lands
# in the package and not on the building machine; the install prefix is then CPACK_INSTALL_PREFIX.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs without their debugging information, as Debian ships them.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL workstation server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vostrand.example/")
# The libraries the programs link come from dpkg-shlibdeps, each package for its own programs. It cannot
# see what they start or load at run time: the client's Qt database drivers and display plugins, and
# ztserver's PostgreSQL (initdb, postgres) and openssl. The server's package holds a systemd unit and its
# system user comes from systemd-sysusers. xdg-open and xdg-email open the help page and the mail program;
# the board works without.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_WORKSTATION_PACKAGE_NAME zentary)
set(CPACK_DEBIAN_WORKSTATION_DESCRIPTION
    "In/out board for an office network, the workstation's client
Every workstation runs the client zentary, which shows who is in, out, at lunch, on a break, at home or at
the desk, when each is expected back and how to reach them, and sets the user's own status, by hand, by hot
key or by the activity at the desk. The office's data lives in one database server, the package
zentary-server on one machine of the office; a workstation needs no database server of its own.")
set(CPACK_DEBIAN_WORKSTATION_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins")
set(CPACK_DEBIAN_WORKSTATION_PACKAGE_RECOMMENDS "xdg-utils")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zentary-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION
    "In/out board for an office network, the office's database server
The service ZentaryServer (ztsvcctl and ztserver) runs PostgreSQL 15 under systemd for the office's data,
which the workstations' clients (package zentary) reach over the network. It keeps a cluster and a port
of its own, beside the one Debian's postgresql-15 makes. The service is installed but neither enabled
nor started.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "postgresql-15, openssl, systemd")
# Up to 2.1-1 the single package zentary held the server's files too (ztsvcctl, ztserver, the unit and the
# conffile ztserver.conf): they pass to this package, and such a zentary must be upgraded alongside.
set(CPACK_DEBIAN_SERVER_PACKAGE_REPLACES "zentary (<< ${PROJECT_VERSION}-${ZT_DEBIAN_REVISION})")
set(CPACK_DEBIAN_SERVER_PACKAGE_BREAKS "zentary (<< ${PROJECT_VERSION}-${ZT_DEBIAN_REVISION})")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/debian/conffiles "${ZT_CONFIG_DIR}/ztserver.conf\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/packaging/debian/conffiles
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
    ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

# The Debian package: cpack -G DEB in the build folder makes zentary_<version>_<arch>.deb of everything
# cmake --install lays out, with the prefix /usr and the configuration in /etc/zentary.
set(ZT_PACKAGE_MAINTAINER "Vostrand Software <support@vostrand.example>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentary)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vostrand Software")
set(CPACK_PACKAGE_CONTACT "${ZT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "In/out board for an office network")
set(CPACK_PACKAGE_DESCRIPTION
    "Every workstation runs the client zentary, which shows who is in, out, at lunch, on a break, at home or at
the desk, when each is expected back and how to reach them, and sets the user's own status, by hand, by hot
key or by the activity at the desk. The office's data lives in one database server: the service
ZentaryServer (ztsvcctl and ztserver) runs PostgreSQL 15 for it under systemd. The service is installed but
neither enabled nor started.")
# ztserver.conf goes to the absolute ZT_CONFIG_DIR: the package is staged with DESTDIR, so that /etc lands
# in the package and not on the building machine; the install prefix is then CPACK_INSTALL_PREFIX.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs without their debugging information, as Debian ships them.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vostrand.example/")
# The libraries the programs link come from dpkg-shlibdeps. It cannot see what they start or load at run
# time: ztserver's PostgreSQL (initdb, postgres) and openssl, and the client's Qt database drivers and
# display plugins. xdg-open and xdg-email open the help page and the mail program; the board works without.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "postgresql-15, openssl, libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

file(WRITE ${CMAKE_BINARY_DIR}/packaging/debian/conffiles "${ZT_CONFIG_DIR}/ztserver.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/packaging/debian/conffiles
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
    ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

# The Debian package of what `cmake --install` puts under the prefix: `cpack -G DEB` in the build folder
# (scripts/package.sh builds it and runs lintian). Its dependencies come from the libraries the
# binaries are linked with (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoardly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Hoardly developers <hoardly@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${HOARDLY_WEB_SITE})
# Office previews convert through LibreOffice when it is there; pages open in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer-nogui, xdg-utils")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clipboard manager for X11 desktops")
# CPack puts the summary on the first line; this is the long text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Hoardly keeps what you copy (texts, web pages, rich text, links, pictures,
files and folders) as items of a local repository, and lets you find them
again, preview them and put them back on the clipboard. It lives in the
notification area; its history is readable by the user alone.")
include(CPack)

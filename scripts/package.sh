#!/usr/bin/env bash
# Builds the Debian package of an installed Hoardly (CPack, dependencies from dpkg-shlibdeps) into the
# build folder, lists it and runs lintian on it. Exits non-zero when the build fails or lintian reports an
# error. Install it with: sudo apt install ./build/hoardly_*.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages packages.txt test-packages.txt
build_hoardly
# cpack installs into its staging folder with the install rules; the files are owned by root in the
# package (fakeroot is not needed: dpkg-deb records root whatever the builder).
(cd "$BUILD_DIR" && cpack -G DEB)
deb="$(ls -t "$BUILD_DIR"/hoardly_*.deb | head -n 1)"
echo "Package: $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
# Errors fail; warnings are shown (none are left at present).
lintian --tag-display-limit 0 --fail-on error "$deb"

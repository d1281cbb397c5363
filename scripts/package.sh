#!/usr/bin/env bash
# Builds the Debian package of an installed Hoardly (CPack, dependencies from dpkg-shlibdeps) into the
# build folder, lists it and runs lintian on it. Exits non-zero when the build fails or lintian reports an
# error. Install it with: sudo apt install ./build/hoardly_*.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages packages.txt test-packages.txt
# A package is built in a folder of its own without the seams tests use (an extra certificate authority
# and update key read from the environment), and without the tests themselves.
BUILD_DIR="${HOARDLY_PACKAGE_BUILD_DIR:-$HOARDLY_ROOT/build-package}"
cmake -S "$HOARDLY_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOARDLY_TEST_SEAMS=OFF \
    -DHOARDLY_BUILD_TESTS=OFF -DHOARDLY_BUILD_BENCH=OFF
grep -q '^HOARDLY_TEST_SEAMS:BOOL=OFF$' "$BUILD_DIR/CMakeCache.txt" || { echo "test seams are on" >&2; exit 1; }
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

#!/usr/bin/env bash
# Installs what is missing, builds, builds the fuzz targets and runs the whole test suite
# (unit, gui, e2e; the e2e tests start their own Xvfb). Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages packages.txt test-packages.txt
build_hoardly

status=0
if [[ -f "$HOARDLY_ROOT/scripts/build-fuzz.sh" ]]; then
    echo "Building the fuzz targets"
    bash "$HOARDLY_ROOT/scripts/build-fuzz.sh" || { echo "Fuzz build FAILED"; status=1; }
fi

ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${HOARDLY_JOBS:-$(nproc)}" || status=1
exit "$status"

#!/usr/bin/env bash
# Installs what is missing, builds and starts Hoardly. Without a display it starts a private Xvfb with
# openbox and trayer, runs Hoardly there for a few seconds, saves a screenshot and stops everything again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
build_hoardly hoardly hoardlyctl
HOARDLY="$BUILD_DIR/src/app/hoardly"

if [[ -n "${DISPLAY:-}" ]]; then
    exec "$HOARDLY"
fi

SCREENSHOT="${HOARDLY_SCREENSHOT:-$BUILD_DIR/screenshot.png}"
pids=()
cleanup() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid="${pids[$i]}"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [[ -n "${fdfile:-}" ]] && rm -f "$fdfile"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the file once it accepts connections.
fdfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [[ -s "$fdfile" ]] && break
    sleep 0.1
done
[[ -s "$fdfile" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$fdfile")"
echo "Started Xvfb on $DISPLAY"

openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
trayer --edge bottom --align right --SetDockType true --transparent false --height 24 >/dev/null 2>&1 &
pids+=($!)
sleep 1

"$HOARDLY" &
hoardly_pid=$!
pids+=("$hoardly_pid")
sleep 5
if ! kill -0 "$hoardly_pid" 2>/dev/null; then
    echo "Hoardly exited early" >&2
    exit 1
fi
mkdir -p "$(dirname "$SCREENSHOT")"
import -window root "$SCREENSHOT"
echo "Screenshot of the running Hoardly saved to $SCREENSHOT"

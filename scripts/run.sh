#!/usr/bin/env bash
# Installs what is missing, builds and starts Hoardly.
#
# With a display, Hoardly runs from its program folder outside the build folder (default
# ~/.local/share/hoardly, or HOARDLY_PROGRAM_DIR), where it keeps its data/ folder, so that a real history
# never collects inside build/. The binary there is replaced by the fresh build at every start.
#
# Without a display it starts a private Xvfb with openbox and trayer, runs Hoardly from a temporary program
# folder until its window is up, saves a screenshot and stops everything again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
build_hoardly hoardly hoardlyctl
BUILT="$BUILD_DIR/src/app/hoardly"

# Copies the fresh build into a program folder and prints the program's path there.
install_into() {
    local folder="$1"
    mkdir -p "$folder"
    install -m 755 "$BUILT" "$folder/hoardly.new"
    mv -f "$folder/hoardly.new" "$folder/hoardly"
    echo "$folder/hoardly"
}

# Waits up to $1 seconds for the command in the remaining arguments to succeed.
wait_until() {
    local seconds="$1"
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

if [[ -n "${DISPLAY:-}" ]]; then
    PROGRAM_DIR="${HOARDLY_PROGRAM_DIR:-$HOME/.local/share/hoardly}"
    HOARDLY="$(install_into "$PROGRAM_DIR")"
    echo "Starting Hoardly from $PROGRAM_DIR (its data lives in $PROGRAM_DIR/data)"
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
    [[ -n "${program_dir:-}" ]] && rm -rf "$program_dir"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the file once it accepts connections.
fdfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
pids+=($!)
wait_until 10 test -s "$fdfile" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$fdfile")"
echo "Started Xvfb on $DISPLAY"

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_until 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || { echo "openbox did not start" >&2; exit 1; }
trayer --edge bottom --align right --SetDockType true --transparent false --height 24 >/dev/null 2>&1 &
pids+=($!)
wait_until 30 xdotool search --class trayer || { echo "trayer did not start" >&2; exit 1; }

program_dir="$(mktemp -d)"
HOARDLY="$(install_into "$program_dir")"
"$HOARDLY" &
hoardly_pid=$!
pids+=("$hoardly_pid")
if ! wait_until 30 xdotool search --onlyvisible --name '^Hoardly [0-9]'; then
    echo "The Hoardly window did not appear" >&2
    exit 1
fi
if ! kill -0 "$hoardly_pid" 2>/dev/null; then
    echo "Hoardly exited early" >&2
    exit 1
fi
# The window is mapped; let it paint once before the picture is taken.
xdotool search --sync --onlyvisible --name '^Hoardly [0-9]' windowactivate --sync >/dev/null 2>&1 || true
mkdir -p "$(dirname "$SCREENSHOT")"
import -window root "$SCREENSHOT"
echo "Screenshot of the running Hoardly saved to $SCREENSHOT"

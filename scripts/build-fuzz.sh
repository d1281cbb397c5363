#!/bin/sh
# Builds the libFuzzer targets with clang and runs each one for a few seconds on a fresh corpus
# (seeded from fuzz/seeds/<target>/ when present). Fails when a build fails or a target finds a crash; the
# input that made it crash is kept in <build folder>/crashes/ to be replayed (run the target with the file).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-"$root/build-fuzz"}
seconds=${FUZZ_SECONDS:-5}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
crashes="$build/crashes"
mkdir -p "$crashes"
for target in "$build"/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$work/$name"
  mkdir -p "$corpus"
  if [ -d "$root/fuzz/seeds/$name" ]; then
    cp "$root/fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "== $name (${seconds}s)"
  # Crash inputs stay in the build folder (never the source tree), outliving the scratch corpus.
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="$crashes/$name-" "$corpus" 2>"$work/$name.log" || {
    tail -n 40 "$work/$name.log"
    echo "$name failed; its input is kept in $crashes/" >&2
    exit 1
  }
  grep -E "^(#[0-9]+.*DONE|Done)" "$work/$name.log" | tail -n 1 || true
done

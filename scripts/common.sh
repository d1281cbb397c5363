# Shared by run.sh and test.sh: package check and build. Source it; it sets HOARDLY_ROOT and BUILD_DIR.
HOARDLY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${HOARDLY_BUILD_DIR:-$HOARDLY_ROOT/build}"

# Installs the packages of the given lists in scripts/ (default: packages.txt) that are not installed yet;
# does nothing when all are.
install_missing_packages() {
    local wanted=() missing=() line pkg status list
    for list in "${@:-packages.txt}"; do
        while read -r line; do
            line="${line%%#*}"
            line="$(echo "$line" | xargs)"
            [[ -n "$line" ]] && wanted+=("$line")
        done <"$HOARDLY_ROOT/scripts/$list"
    done

    declare -A installed=()
    while read -r pkg status; do
        [[ "$status" == installed ]] && installed["$pkg"]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)
    for pkg in "${wanted[@]}"; do
        [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
    done
    ((${#missing[@]} == 0)) && return 0

    local as_root=()
    [[ "$(id -u)" -ne 0 ]] && as_root=(sudo)
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures once, then builds everything (or the given targets) with Ninja.
build_hoardly() {
    if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
        cmake -S "$HOARDLY_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$BUILD_DIR" -j "${HOARDLY_JOBS:-$(nproc)}" "${targets[@]}"
}

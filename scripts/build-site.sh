#!/usr/bin/env bash
# Builds the product web site as static files that any web server can serve:
#
#   index.html                              the home page ("Site" in the notification menu opens it)
#   version.txt                             the latest version, its dots left out (1.7.1 -> 171)
#   translations/translations.txt           the language names, one per line (UTF-8)
#   translations/<name>.clf                 the language files, from the repository's translations/ folder
#   linux-x86_64/hoardly.zip                the program set (hoardly, hoardlyctl, libhoardly_webview.so)
#   linux-x86_64/hoardly.zip.sig            its detached Ed25519 signature (64 bytes)
#   linux-x86_64/<release file>[.sig]       any other release file, signed the same way
#
# Usage: build-site.sh OUT-FOLDER [--sign-key SECRET-KEY-FILE] [--release FILE...] [--program FILE...]
#                                 [--version X.Y.Z] [--translations FOLDER]
#   --sign-key      the makers' Ed25519 secret key: a PEM file (openssl genpkey -algorithm ed25519) or
#                   libsodium's secret key or seed in hex; required for --release and --program
#   --release       a release file to publish and sign as it is
#   --program       a file of the program set, packed into linux-x86_64/hoardly.zip and signed
#   --version       the version to announce (default: the project's version in CMakeLists.txt)
#   --translations  the folder of language files (default: the repository's translations/)
# Nothing unsigned is ever published under linux-x86_64/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PLATFORM_SEGMENT="linux-x86_64"
PROGRAM_SET=(hoardly hoardlyctl libhoardly_webview.so)

die() { echo "build-site.sh: $*" >&2; exit 1; }

[[ $# -ge 1 && "$1" != --* ]] || die "usage: build-site.sh OUT-FOLDER [--sign-key FILE] [--release FILE...] [--program FILE...]"
OUT="$1"
shift
SIGN_KEY=""
VERSION=""
TRANSLATIONS="$ROOT/translations"
RELEASES=()
PROGRAMS=()
mode=""
while [[ $# -gt 0 ]]; do
    case "$1" in
    --sign-key) SIGN_KEY="${2:?--sign-key needs a file}"; shift 2; mode="" ;;
    --version) VERSION="${2:?--version needs a value}"; shift 2; mode="" ;;
    --translations) TRANSLATIONS="${2:?--translations needs a folder}"; shift 2; mode="" ;;
    --release) mode=release; shift ;;
    --program) mode=program; shift ;;
    --*) die "unknown option $1" ;;
    *)
        case "$mode" in
        release) RELEASES+=("$1") ;;
        program) PROGRAMS+=("$1") ;;
        *) die "unexpected argument $1" ;;
        esac
        shift ;;
    esac
done

if ((${#RELEASES[@]} + ${#PROGRAMS[@]} > 0)) && [[ -z "$SIGN_KEY" ]]; then
    die "release files are only published signed: give --sign-key"
fi

# The one version number: the project's, unless told otherwise.
if [[ -z "$VERSION" ]]; then
    VERSION="$(sed -n 's/^project(Hoardly VERSION \([0-9][0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt" | head -n 1)"
fi
[[ "$VERSION" =~ ^[0-9]+(\.[0-9]+)*$ ]] || die "the version \"$VERSION\" is not digits joined by dots"
VERSION_NUMBER="${VERSION//./}"
((${#VERSION_NUMBER} <= 9)) || die "the version \"$VERSION\" is too long"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
chmod 700 "$WORK"

mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
printf '%s\n' "$VERSION_NUMBER" >"$OUT/version.txt"

# Translations: every plain-named language file of the folder; a missing or empty folder gives an
# empty list.
mkdir -p "$OUT/translations"
: >"$WORK/translations.txt"
if [[ -d "$TRANSLATIONS" ]]; then
    while IFS= read -r -d '' file; do
        name="$(basename "$file" .clf)"
        if [[ -z "$name" || "$name" == *..* || "$name" == .* || ${#name} -gt 64 || "$name" =~ [[:cntrl:]/\\] ]]; then
            echo "build-site.sh: skipped the language file \"$name.clf\": not a plain name" >&2
            continue
        fi
        install -m 644 "$file" "$OUT/translations/$name.clf"
        printf '%s\n' "$name" >>"$WORK/translations.txt"
    done < <(find "$TRANSLATIONS" -maxdepth 1 -type f -name '*.clf' -print0 | LC_ALL=C sort -z)
else
    echo "build-site.sh: no translations folder at $TRANSLATIONS; the language list is empty" >&2
fi
install -m 644 "$WORK/translations.txt" "$OUT/translations/translations.txt"

# The secret key as PEM for openssl; libsodium keys (hex) hold the 32-byte seed first.
secret_pem() {
    local key="$1" pem="$WORK/secret.pem"
    [[ -r "$key" ]] || die "cannot read the key $key"
    if grep -q "BEGIN PRIVATE KEY" "$key"; then
        cp "$key" "$pem"
    else
        local hex
        hex="$(tr -d ' \t\r\n' <"$key")"
        [[ "$hex" =~ ^[0-9a-fA-F]{64}([0-9a-fA-F]{64})?$ ]] || die "the key $key is neither PEM nor a hex Ed25519 secret key"
        # PKCS#8 of an Ed25519 seed: a fixed prefix and the 32 bytes.
        { printf '302e020100300506032b657004220420'; printf '%s' "${hex:0:64}"; } | xxd -r -p >"$WORK/secret.der"
        openssl pkey -inform DER -in "$WORK/secret.der" -out "$pem" 2>/dev/null || die "the key $key is not an Ed25519 key"
    fi
    chmod 600 "$pem"
    echo "$pem"
}

sign() {
    local file="$1" pem="$2"
    openssl pkeyutl -sign -inkey "$pem" -rawin -in "$file" -out "$file.sig" || die "could not sign $file"
    openssl pkeyutl -verify -inkey "$pem" -rawin -in "$file" -sigfile "$file.sig" >/dev/null || die "the signature of $file does not verify"
    [[ "$(stat -c %s "$file.sig")" == 64 ]] || die "the signature of $file is not 64 bytes"
}

if [[ -n "$SIGN_KEY" ]]; then
    PEM="$(secret_pem "$SIGN_KEY")"
    PUBLIC_HEX="$(openssl pkey -in "$PEM" -pubout -outform DER | tail -c 32 | xxd -p -c 64)"
    echo "Signing with the public key $PUBLIC_HEX"
    if [[ "$PUBLIC_HEX" != "$(tr -d ' \r\n' <"$ROOT/resources/release-key.pub")" ]]; then
        echo "build-site.sh: note: this is not the key in resources/release-key.pub; released programs will refuse these files" >&2
    fi
    mkdir -p "$OUT/$PLATFORM_SEGMENT"
    if ((${#PROGRAMS[@]} > 0)); then
        mkdir "$WORK/set"
        for file in "${PROGRAMS[@]}"; do
            name="$(basename "$file")"
            [[ " ${PROGRAM_SET[*]} " == *" $name "* ]] || die "$name is not part of the program set (${PROGRAM_SET[*]})"
            [[ -f "$file" ]] || die "$file is missing"
            cp "$file" "$WORK/set/$name"
        done
        for name in hoardly hoardlyctl; do
            [[ -f "$WORK/set/$name" ]] || die "the program set needs $name"
        done
        # Plain names only, no folders, no extra attributes; the program chooses the modes itself.
        (cd "$WORK/set" && zip -q -X -D "$WORK/hoardly.zip" -- *)
        install -m 644 "$WORK/hoardly.zip" "$OUT/$PLATFORM_SEGMENT/hoardly.zip"
        sign "$OUT/$PLATFORM_SEGMENT/hoardly.zip" "$PEM"
    fi
    for file in "${RELEASES[@]}"; do
        [[ -f "$file" ]] || die "$file is missing"
        install -m 644 "$file" "$OUT/$PLATFORM_SEGMENT/$(basename "$file")"
        sign "$OUT/$PLATFORM_SEGMENT/$(basename "$file")" "$PEM"
    done
fi

cat >"$OUT/index.html" <<EOF
<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Hoardly</title></head>
<body>
<h1>Hoardly $VERSION</h1>
<p>A clipboard manager for X11 desktops: it keeps what you copy and lets you find it again.</p>
<p>The program updates itself from this site (signed releases under <a href="$PLATFORM_SEGMENT/">$PLATFORM_SEGMENT/</a>);
language files are listed in <a href="translations/translations.txt">translations/translations.txt</a>.</p>
</body>
</html>
EOF
echo "Site for version $VERSION ($VERSION_NUMBER) built in $OUT"

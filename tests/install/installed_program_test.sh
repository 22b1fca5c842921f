#!/usr/bin/env bash
# Installs into a temporary DESTDIR and runs the installed program: the usage
# pages in transcript mode, and the manual page in its place.
set -euo pipefail
build_dir=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build_dir" --prefix /usr >/dev/null
test -x "$stage/usr/bin/quarvo"
test -f "$stage/usr/share/man/man1/quarvo.1"
status=0
output=$("$stage/usr/bin/quarvo" </dev/null) || status=$?
[ "$status" -eq 2 ] || { echo "exit status $status, expected 2"; exit 1; }
for line in "Quarvo v3.b   iNES ROM-imagetool" "Subcommands can be combined, so something like -shfw is valid."; do
  grep -qF -- "$line" <<<"$output" || { echo "missing: $line"; echo "$output"; exit 1; }
done
manual=$(man -l "$stage/usr/share/man/man1/quarvo.1" 2>/dev/null)
grep -q "check, repair, split and join iNES ROM images" <<<"$manual"
# One version number: the program's and the manual's are the build's.
version=$("$stage/usr/bin/quarvo" --version)
[[ "$version" =~ ^quarvo\ ([0-9]+\.[0-9]+\.[0-9]+)$ ]] || { echo "unexpected --version: $version"; exit 1; }
grep -qF "Quarvo ${BASH_REMATCH[1]}" <<<"$manual" || { echo "the manual does not carry version ${BASH_REMATCH[1]}"; exit 1; }
echo "installed program ok"

#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs of
# it: the program, its menu entry, its icon in the hicolor theme, its
# software-centre description and its manual page (see installed.sh).
# Usage: install_test.sh <orvel-diag binary> <artefact folder>
set -uo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <orvel-diag binary> <artefact folder>" >&2; exit 2; }
build=$(dirname "$1")
command -v cmake >/dev/null || { echo "FAIL: cmake is missing (scripts/deps installs it)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
. "$(dirname "$0")/installed.sh"

if ! cmake --install "$build" --prefix "$tmp" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  echo "FAIL: cmake --install $build did not succeed" >&2
  exit 1
fi

check_installed "$tmp"

if [ "$failures" -ne 0 ]; then
  echo "install test: $failures check(s) failed" >&2
  exit 1
fi
echo "install test: $app_id installs cleanly"

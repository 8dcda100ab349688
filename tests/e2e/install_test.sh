#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs of
# it: the program, its menu entry, its icon in the hicolor theme and its
# software-centre description, each accepted by the freedesktop validators.
# Usage: install_test.sh <orvel-diag binary> <artefact folder>
set -uo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <orvel-diag binary> <artefact folder>" >&2; exit 2; }
build=$(dirname "$1")
for tool in cmake identify desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps installs it)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$tmp" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  echo "FAIL: cmake --install $build did not succeed" >&2
  exit 1
fi

[ -x "$tmp/bin/orvel-diag" ] || fail "bin/orvel-diag is not installed as an executable"

# Exactly one menu entry; its file name is the application id.
entries=("$tmp"/share/applications/*.desktop)
if [ ${#entries[@]} -ne 1 ] || [ ! -f "${entries[0]}" ]; then
  echo "FAIL: expected one desktop entry in share/applications, found: ${entries[*]}" >&2
  exit 1
fi
entry=${entries[0]}
id=$(basename "$entry" .desktop)

# The validator exits 0 on warnings too, so any warning or error line fails.
if ! out=$(desktop-file-validate "$entry" 2>&1) || grep -qiE 'error|warning' <<<"$out"; then
  fail "desktop-file-validate rejects $id.desktop: $out"
fi

key() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
[ "$(key Exec)" = orvel-diag ] || fail "Exec is '$(key Exec)', not orvel-diag"
[ "$(key Name)" = "ORVEL Diagnostika" ] || fail "Name is '$(key Name)'"

# The entry's icon name must resolve to the installed images, at their sizes.
icon=$(key Icon)
[ -n "$icon" ] || fail "the desktop entry has no Icon"
for size in 16 32; do
  png="$tmp/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  if [ ! -f "$png" ]; then
    fail "icon '$icon' has no ${size}x${size} image in the hicolor theme"
    continue
  fi
  got=$(identify -format '%m %wx%h' "$png" 2>&1)
  [ "$got" = "PNG ${size}x${size}" ] || fail "$png is '$got', not 'PNG ${size}x${size}'"
done

# The software-centre description: valid, and about this very entry.
metainfo="$tmp/share/metainfo/$id.metainfo.xml"
if [ ! -f "$metainfo" ]; then
  fail "share/metainfo/$id.metainfo.xml is missing"
else
  if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
    fail "appstreamcli rejects $id.metainfo.xml: $out"
  fi
  grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the metainfo does not launch $id.desktop"
fi

if [ "$failures" -ne 0 ]; then
  echo "install test: $failures check(s) failed" >&2
  exit 1
fi
echo "install test: $id installs cleanly"

#!/usr/bin/env bash
# Builds the Debian package with scripts/package (dpkg-buildpackage, then
# lintian, which must report no error) and inspects it: exactly the files a
# desktop needs, a stripped program whose debug symbols are in the -dbgsym
# package, the run-time dependencies and recommendations, the release the
# metainfo names, and the unpacked files as installed.sh checks them (the
# icon's scalable image and its PNG images at each size among them).
# Usage: package_test.sh <source folder> <output folder>
set -uo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <source folder> <output folder>" >&2; exit 2; }
src=$1
out=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
. "$src/tests/e2e/installed.sh"

if ! "$src/scripts/package" "$out" >"$out.log" 2>&1; then
  tail -n 40 "$out.log" >&2
  echo "FAIL: scripts/package did not succeed (whole log: $out.log)" >&2
  exit 1
fi
grep '^E:' "$out/lintian.txt" && fail "lintian reports errors"

debs=("$out"/orvel-diag_*.deb)
dbgsym=("$out"/orvel-diag-dbgsym_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no one orvel-diag .deb in $out" >&2; exit 1; }
deb=${debs[0]}

# Exactly these files: what the desktop, man and the package system need.
id=example.orvel.Diagnostika
expected=(
  ./usr/bin/orvel-diag
  ./usr/libexec/orvel-diag/orvel-diag
  ./usr/share/applications/$id.desktop
  ./usr/share/doc/orvel-diag/changelog.gz
  ./usr/share/doc/orvel-diag/copyright
  ./usr/share/man/man1/orvel-diag.1.gz
  ./usr/share/metainfo/$id.metainfo.xml
)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
expected+=("./usr/share/icons/hicolor/scalable/apps/$id.svg")
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[ "$files" = "$want" ] || fail "the package's files differ from the expected ones:
$(diff <(echo "$want") <(echo "$files"))"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

# Both programs (the command line and the window program) stripped: no
# symbol table, no debug sections; those went to the -dbgsym package, under
# each program's build id.
for program in usr/bin/orvel-diag usr/libexec/orvel-diag/orvel-diag; do
  grep -qE '\.symtab|\.debug_' <<<"$(readelf -SW "$root/$program")" && fail "$program is not stripped"
  build_id=$(readelf -n "$root/$program" | sed -n 's/.*Build ID: *//p')
  if [ -z "$build_id" ]; then
    fail "$program has no build id"
  elif [ ${#dbgsym[@]} -ne 1 ] || [ ! -f "${dbgsym[0]}" ]; then
    fail "there is no orvel-diag-dbgsym package"
  else
    debug=./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
    grep -qF " $debug" <<<"$(dpkg-deb -c "${dbgsym[0]}")" || fail "the -dbgsym package has no $debug"
  fi
done

# What it cannot run without: the libraries it links (computed from the
# program) and the font its dialogs are laid out in. What it runs without is
# recommended, as apt installs by default, and not required: the Wayland
# platform plugin (X11's comes with libqt6gui6), the link's opener and Qt's
# own translations.
field() { dpkg-deb -f "$deb" "$1" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | grep .; }
depends=$(field Depends)
recommends=$(field Recommends)
for p in libc6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-dejavu-core; do
  grep -qx "$p" <<<"$depends" || fail "the package does not depend on $p (Depends: $(echo $depends))"
done
for p in qt6-wayland xdg-utils qt6-translations-l10n; do
  grep -qx "$p" <<<"$recommends" || fail "the package does not recommend $p (Recommends: $(echo $recommends))"
  grep -qx "$p" <<<"$depends" && fail "the package depends on $p, which it runs without"
done

# One release everywhere: the package's version is the metainfo's release.
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo's release is not the package's version $version"

head -n 1 "$root/usr/share/doc/orvel-diag/copyright" | grep -q '^Format: .*copyright-format/1.0/' ||
  fail "usr/share/doc/orvel-diag/copyright is not machine-readable"

check_installed "$root/usr"

if [ "$failures" -ne 0 ]; then
  echo "package test: $failures check(s) failed" >&2
  exit 1
fi
echo "package test: $(basename "$deb") is built and complete; lintian: $(grep -c . "$out/lintian.txt") tag(s)"
cat "$out/lintian.txt"

#!/usr/bin/env bash
# The program as a screen reader reaches it, through AT-SPI on a session bus
# of its own, on a Czech desktop (LANG=cs_CZ.UTF-8): the list is a table
# with its column headers and one row per file, pressing the link returns at
# once while its error box follows, and the toolkit's Save As dialog is
# Czech. Driven through the accessibility interface alone
# (accessibility_check.py).
#
#   accessibility_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"
here=$(cd "$(dirname "$0")" && pwd)

command -v dbus-run-session >/dev/null || fail "dbus-run-session is missing (scripts/deps installs dbus)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is missing (scripts/deps installs python3-pyatspi)"

shared="$work/common/Dezadovu Shared"
mkdir -p "$shared"
files=(komponenta.dll data.bin "čtěte mě.txt")
for f in "${files[@]}"; do printf 'x' >"$shared/$f"; done
write_registry "$work/common"
# A launcher that fails after noting what it was asked: nothing is opened.
cat >"$work/no-mail-client" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/launcher.log"
exit 3
SCRIPT
chmod +x "$work/no-mail-client"

start_display

status=0
dbus-run-session -- bash -c '
  env -u QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=cs_CZ.UTF-8 LC_ALL= LANGUAGE= \
    ORVEL_REGISTRY="$1/registry.reg" ORVEL_XDG_OPEN="$1/no-mail-client" "$2" >"$1/app.log" 2>&1 &
  app=$!
  shift 2
  /usr/bin/python3 "$@"
  result=$?
  for _ in $(seq 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then echo "FAIL: the program did not end after Zavřít"; kill "$app"; result=1; fi
  wait "$app" 2>/dev/null || true
  exit $result
' _ "$work" "$bin" "$here/accessibility_check.py" "$work/launcher.log" "${files[@]}" 2>"$work/bus.log" || status=$?
[ "$status" -eq 0 ] || fail "the accessibility checks failed"
echo "PASS: table with headers and a row per file, the link pressed at once, Czech Save As; all through AT-SPI"

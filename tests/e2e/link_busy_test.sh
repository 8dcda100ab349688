#!/usr/bin/env bash
# A mail client that takes its time, on a real X display: the launcher
# hangs, so a click on the support address keeps the window busy while the
# shell's open waits for it. Clicks made meanwhile are dropped, not carried
# out one by one once the window answers again (each would start another
# launcher and another wait); a click after the wait opens again.
#
#   link_busy_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

printf 'Windows Registry Editor Version 5.00\r\n\r\n' >"$work/registry.reg"
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
echo \$\$ >>"$work/launched"
exec sleep 60
EOF
chmod +x "$work/bin/xdg-open"
launched() { if [ -f "$work/launched" ]; then wc -l <"$work/launched"; else echo 0; fi; }
stop_launchers() {
  if [ -f "$work/launched" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$work/launched"
  fi
  cleanup
}
trap stop_launchers EXIT
wait_for_launch() {
  for _ in $(seq 100); do
    [ "$(launched)" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "launcher $1 did not start"
}

start_display

env -u QT_QPA_PLATFORM -u ORVEL_XDG_OPEN PATH="$work/bin:$PATH" ORVEL_REGISTRY="$work/registry.reg" "$bin" \
  >"$work/app.log" 2>&1 &
app_pid=$!

focus_main_window
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y of the client area (no window manager)

# Control 1005 at 109, 31 dialog units of 7 x 13 pixels: 191, 50 in the client area.
xdotool mousemove $((X + 211)) $((Y + 56))
sleep 0.5

# One click, then three quick ones while the window waits 2 s for the launcher.
xdotool click 1
wait_for_launch 1
started=$(date +%s%N)
xdotool click --repeat 3 --delay 150 1
took=$((($(date +%s%N) - started) / 1000000))
[ "$took" -lt 1800 ] || fail "the clicks took $took ms, longer than the window's wait: nothing was tested"
sleep 3
[ "$(launched)" -eq 1 ] || fail "clicks made during the wait started $(($(launched) - 1)) more launchers"

# The window answers again: the next click opens again.
xdotool click 1
wait_for_launch 2
sleep 2.5
[ "$(launched)" -eq 2 ] || fail "one click started $(($(launched) - 1)) launchers"
xdotool search --onlyvisible --name '^orvel-diag$' >/dev/null 2>&1 && fail "an error box appeared"
import -window root "$artefacts/link_busy_after.png"

end_with_escape
echo "PASS: clicks made during a hanging launcher's wait were dropped; screenshot in $artefacts"

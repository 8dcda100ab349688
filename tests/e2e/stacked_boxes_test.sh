#!/usr/bin/env bash
# Two boxes up at once on a bare X display (no window manager): the link's
# error box and the scan's completion box. The keyboard goes to the box on
# top, then to the one under it, then back to the main window, with nothing
# but the program to hand it on: Enter, Enter and Esc end it.
#
# The order is made certain by a mail client that fails only when told to:
# the click on the address keeps the window waiting for it, the scan is
# started by keys typed meanwhile, and the error box and the completion box
# then open together.
#
#   stacked_boxes_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

shared="$work/common/Dezadovu Shared"
mkdir -p "$shared"
printf 'x' >"$shared/a.txt"
printf 'y' >"$shared/b.txt"
write_registry "$work/common"
cat >"$work/held-mail-client" <<EOF
#!/bin/sh
date +%s%N >"$work/launcher-started"
while [ ! -e "$work/release" ]; do sleep 0.02; done
date +%s%N >"$work/launcher-released"
exit 3
EOF
chmod +x "$work/held-mail-client"

start_display

boxes_up() { local n=0; visible '^Informace$' && n=$((n + 1)); visible '^orvel-diag$' && n=$((n + 1)); echo "$n"; }
boxes_are() { [ "$(boxes_up)" -eq "$1" ]; }
# Waits for the number of boxes up to be $1.
await_boxes() { wait_until boxes_are "$1"; }

# The window waits 2 s for a mail client before taking it as started: the
# keys must be typed within that, which a very busy machine may miss.
attempt=0
while :; do
  attempt=$((attempt + 1))
  rm -f "$work/launcher-started" "$work/launcher-released" "$work/release"
  env -u QT_QPA_PLATFORM ORVEL_REGISTRY="$work/registry.reg" ORVEL_XDG_OPEN="$work/held-mail-client" "$bin" \
    >"$work/app.log" 2>&1 &
  app_pid=$!
  focus_main_window
  eval "$(xdotool getwindowgeometry --shell "$window")"  # the client area (no window manager)

  # Control 1005 at 109, 31 dialog units of 7 x 13 pixels: 191, 50 in the client area.
  xdotool mousemove $((X + 211)) $((Y + 56)) click 1
  wait_until test -s "$work/launcher-started" || fail "the click on the address started no mail client"
  # Two Tabs from "Zavřít" reach "Zahájit kontrolu".
  xdotool key Tab Tab space
  touch "$work/release"
  wait_until test -s "$work/launcher-released" || fail "the mail client did not end"
  held=$((($(cat "$work/launcher-released") - $(cat "$work/launcher-started")) / 1000000))
  [ "$held" -lt 1500 ] && break
  [ "$attempt" -lt 3 ] || fail "the keys took $held ms to type in each of 3 attempts: the window no longer waited"
  echo "the keys took $held ms: again"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
done

await_boxes 2 || fail "the error box and the completion box did not open together ($(boxes_up) up)"
import -window root "$artefacts/stacked_boxes.png"
xdotool key Return
await_boxes 1 || fail "Enter reached neither box: the keyboard is not on the box on top"
xdotool key Return
await_boxes 0 || fail "the second Enter did not reach the box left"
xdotool key Escape
wait_until ended || fail "Esc did not end the program: the main window did not get the keyboard back"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS: with two boxes up, Enter closed the one on top, Enter the other, Esc ended the program; screenshot in $artefacts/stacked_boxes.png"

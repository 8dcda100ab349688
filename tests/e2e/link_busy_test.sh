#!/usr/bin/env bash
# A mail client that takes its time, on a real X display: the launcher
# hangs, so a click on the support address keeps the window busy while the
# shell's open waits for it. Clicks made meanwhile are dropped, not carried
# out one by one once the window answers again (each would start another
# launcher and another wait); a click after the wait opens again. F1 after
# the clicks tells when the window has carried out everything before it:
# its box comes only then.
#
#   link_busy_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

printf 'Windows Registry Editor Version 5.00\r\n\r\n' >"$work/registry.reg"
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
echo \$\$ >>"$work/launched"
date +%s%N >>"$work/launch-times"
exec sleep 60
EOF
chmod +x "$work/bin/xdg-open"
launched() { if [ -f "$work/launched" ]; then wc -l <"$work/launched"; else echo 0; fi; }
stop_launchers() {
  if [ -f "$work/launched" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$work/launched"
  fi
  rm -f "$work/launched" "$work/launch-times"
}
trap 'stop_launchers; cleanup' EXIT
at_least_launched() { [ "$(launched)" -ge "$1" ]; }
wait_for_launch() { wait_until at_least_launched "$1" || fail "launcher $1 did not start"; }
# F1, and the help box it shows once the window has carried out everything
# before it; Enter closes the box.
answered_by_now() {
  local box
  xdotool key F1
  box=$(await_window '^orvel-diag$') || fail "F1 showed no box: the window did not answer again"
  wait_until has_focus "$box" || fail "the help box did not get the keyboard"
  xdotool key Return
  wait_until not_visible '^orvel-diag$' || fail "Enter did not close the help box"
  wait_until has_focus "$window" || fail "the main window did not get the keyboard back"
}

start_display

# The window waits 2 s for a launcher: the quick clicks must be made within
# that, which a very busy machine may miss; then it is tried again.
attempt=0
while :; do
  attempt=$((attempt + 1))
  env -u QT_QPA_PLATFORM -u ORVEL_XDG_OPEN PATH="$work/bin:$PATH" ORVEL_REGISTRY="$work/registry.reg" "$bin" \
    >"$work/app.log" 2>&1 &
  app_pid=$!

  focus_main_window
  eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y of the client area (no window manager)

  # Control 1005 at 109, 31 dialog units of 7 x 13 pixels: 191, 50 in the client area.
  xdotool mousemove $((X + 211)) $((Y + 56))

  # One click, then three quick ones while the window waits for the launcher.
  xdotool click 1
  wait_for_launch 1
  xdotool click --repeat 3 --delay 150 1
  took=$((($(date +%s%N) - $(head -n1 "$work/launch-times")) / 1000000))
  [ "$took" -lt 1800 ] && break
  [ "$attempt" -lt 3 ] || fail "the clicks ended $took ms after the launcher started, in each of 3 attempts"
  echo "the clicks ended $took ms after the launcher started, after the window's wait: again"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  stop_launchers
done
answered_by_now
[ "$(launched)" -eq 1 ] || fail "clicks made during the wait started $(($(launched) - 1)) more launchers"

# The window answers again: the next click opens again, once.
xdotool click 1
wait_for_launch 2
answered_by_now
[ "$(launched)" -eq 2 ] || fail "one click started $(($(launched) - 1)) launchers"
xdotool search --onlyvisible --name '^orvel-diag$' >/dev/null 2>&1 && fail "an error box appeared"
import -window root "$artefacts/link_busy_after.png"

end_with_escape
echo "PASS: clicks made during a hanging launcher's wait were dropped; screenshot in $artefacts"

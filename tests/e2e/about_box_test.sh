#!/usr/bin/env bash
# The About box on a real X display, reached by keyboard as a person would:
# Alt+Space opens the main dialog's system menu, "o" chooses "O aplikaci...",
# Enter closes the box. Then F1 tells that help cannot be launched, and Esc
# ends the program. Keeps a screenshot of the About box in the artefact
# folder, with the system menu and the help box beside it.
#
# There is no window manager under bare Xvfb. The script gives the keyboard
# focus to the main window once, at the start; after the About box and the
# help box have closed, the keys reach the main window only because the
# application itself gives it the focus back.
#
#   about_box_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

# A registry of our own, so that nothing of the machine's is read.
mkdir -p "$work/common"
write_registry "$work/common"

start_display

env -u QT_QPA_PLATFORM ORVEL_REGISTRY="$work/registry.reg" "$bin" >"$work/app.log" 2>&1 &
app_pid=$!

running() { kill -0 "$app_pid" 2>/dev/null; }
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# Waits up to five seconds for a window to go.
await_gone() {
  for _ in $(seq 50); do
    visible "$1" || return 0
    sleep 0.1
  done
  return 1
}

main=$(timeout 10 xdotool search --sync --onlyvisible --name '^ORVEL Diagnostika$' | head -n1) ||
  fail "the main window did not appear"
xdotool windowfocus --sync "$main"
sleep 0.3

# The system menu, then its entry by its access key.
xdotool key alt+space
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -crop "300x150+$X+$Y" "$artefacts/about_box_menu.png"
xdotool key o
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^O aplikaci ORVEL Diagnostika$' | head -n1) ||
  fail "Alt+Space, o did not open the About box"
sleep 0.5
import -window "$about" "$artefacts/about_box.png"

# Enter: "OK" has the focus and is the default button.
xdotool key Return
await_gone '^O aplikaci ORVEL Diagnostika$' || fail "Enter did not close the About box"
running || fail "the program ended with the About box"
sleep 0.3

# F1 in the main dialog: there is no help engine here.
xdotool key F1
help=$(timeout 10 xdotool search --sync --onlyvisible --name '^orvel-diag$' | head -n1) ||
  fail "F1 showed no box"
sleep 0.3
import -window "$help" "$artefacts/about_box_help.png"
xdotool key Return
await_gone '^orvel-diag$' || fail "Enter did not close the help box"
sleep 0.3

xdotool key Escape
for _ in $(seq 50); do
  running || break
  sleep 0.1
done
running && fail "Esc did not end the program: the main window did not get the focus back"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS: Alt+Space, o opened the About box, Enter closed it; F1 told that help cannot be launched; Esc ended the program"

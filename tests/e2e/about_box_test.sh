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

main=$(await_window '^ORVEL Diagnostika$') || fail "the main window did not appear"
xdotool windowfocus --sync "$main"

# The system menu, then its entry by its access key.
xdotool key alt+space
menu_shows() { [ "$(shown_windows)" -ge 2 ]; }
wait_until menu_shows || fail "Alt+Space showed no system menu"
eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -crop "300x150+$X+$Y" "$artefacts/about_box_menu.png"
xdotool key o
about=$(await_window '^O aplikaci ORVEL Diagnostika$') || fail "Alt+Space, o did not open the About box"
wait_until has_focus "$about" || fail "the About box did not get the keyboard"
import -window "$about" "$artefacts/about_box.png"

# Enter: "OK" has the focus and is the default button.
xdotool key Return
wait_until not_visible '^O aplikaci ORVEL Diagnostika$' || fail "Enter did not close the About box"
ended && fail "the program ended with the About box"
wait_until has_focus "$main" || fail "the main window did not get the keyboard back from the About box"

# F1 in the main dialog: there is no help engine here.
xdotool key F1
help=$(await_window '^orvel-diag$') || fail "F1 showed no box"
wait_until has_focus "$help" || fail "the help box did not get the keyboard"
import -window "$help" "$artefacts/about_box_help.png"
xdotool key Return
wait_until not_visible '^orvel-diag$' || fail "Enter did not close the help box"
wait_until has_focus "$main" || fail "the main window did not get the keyboard back from the help box"

xdotool key Escape
wait_until ended || fail "Esc did not end the program: the main window did not get the focus back"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS: Alt+Space, o opened the About box, Enter closed it; F1 told that help cannot be launched; Esc ended the program"

#!/usr/bin/env bash
# Where the dialogs open on X11, and the name the window gives the desktop.
#
# Without a window manager (bare Xvfb) the main dialog opens in the middle
# of the screen and asks for no position of its own; with one (openbox) the
# window manager places it. Either way the About box opens at its template's
# position, 0, 0, relative to the main dialog's client area, wherever the
# main dialog has been moved. The window's WM_CLASS is what the desktop
# entry's StartupWMClass names, and its _NET_WM_ICON offers the icon at 16,
# 32 and larger sizes. Keeps placement_bare.png and
# placement_wm.png in the artefact folder.
#
#   placement_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"
here=$(cd "$(dirname "$0")" && pwd)

command -v openbox >/dev/null || fail "openbox is missing (scripts/deps installs it)"
write_registry "$work/common"

wm_pid=""
stop_all() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  cleanup
}
trap stop_all EXIT

start_program() {
  env -u QT_QPA_PLATFORM ORVEL_REGISTRY="$work/registry.reg" "$bin" >"$work/app.log" 2>&1 &
  app_pid=$!
  main=$(await_window '^ORVEL Diagnostika$') || fail "the main window did not appear"
  settled "$main" || fail "the main window kept moving"
}
end_program() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key Escape
  wait_until ended || fail "Esc did not end the program"
  wait "$app_pid" || fail "the program ended with status $?"
  app_pid=""
}
# The client area's position of a window, as "X Y".
client_at() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y"
}
# Opens the About box from the main dialog's own system menu (Shift+F10,
# "o") once the menu shows; prints the box's window.
open_about() {
  local about
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key shift+F10
  menu_shows() { [ "$(shown_windows)" -ge 2 ]; }
  wait_until menu_shows || fail "Shift+F10 showed no system menu"
  xdotool key o
  about=$(await_window '^O aplikaci ORVEL Diagnostika$') || fail "Shift+F10, o did not open the About box"
  wait_until has_focus "$about" || fail "the About box did not get the keyboard"
  echo "$about"
}
close_about() {
  xdotool key Return
  wait_until not_visible '^O aplikaci ORVEL Diagnostika$' || fail "Enter did not close the About box"
}
# The frame's top-left corner of a window: its client area less the frame
# extents the window manager reports (none without one).
frame_at() {
  local x y left top
  read -r x y < <(client_at "$1")
  read -r left _ top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',' || true)
  echo "$((x - ${left:-0})) $((y - ${top:-0}))"
}
# Waits until window $1's frame has stopped moving: two looks a fifth of a
# second apart agree (a window manager places and decorates a window after
# it shows, and moves it on request a moment later).
settled() {
  local previous="" now
  same_twice() {
    now=$(frame_at "$1")
    [ "$now" = "$previous" ] && return 0
    previous=$now
    sleep 0.2
    return 1
  }
  wait_until same_twice "$1"
}

start_display 1024x768

# --- Without a window manager.
start_program
class=$(xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = //p')
startup=$(sed -n 's/^StartupWMClass=//p' "$(compgen -G "$here/../../res/desktop/*.desktop" | head -n1)")
[ -n "$startup" ] || fail "the desktop entry has no StartupWMClass"
[ "$class" = "\"$startup\", \"$startup\"" ] || fail "WM_CLASS is $class; the desktop entry says $startup"
# The icon's sizes in _NET_WM_ICON, read until it is set (5 s at most).
for _ in $(seq 50); do
  icons=$(xprop -id "$main" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | sort -n | tr '\n' ' ')
  [ -n "$icons" ] && break
  sleep 0.1
done
for size in 16x16 32x32; do
  [[ " $icons" == *" $size "* ]] || fail "_NET_WM_ICON has no $size image (it has: $icons)"
done
[[ "$icons" =~ (^| )(4[89]|[5-9][0-9]|[1-9][0-9][0-9]+)x ]] || fail "_NET_WM_ICON has no image larger than 32 px (it has: $icons)"

eval "$(xdotool getwindowgeometry --shell "$main")"
echo "bare X: main dialog at $X,$Y, ${WIDTH}x$HEIGHT; WM_CLASS $class; icons $icons"
within() { local d=$(($1 - $2)); [ "${d#-}" -le "${3:-1}" ]; }
within "$X" $(((1024 - WIDTH) / 2)) && within "$Y" $(((768 - HEIGHT) / 2)) ||
  fail "without a window manager the main dialog is at $X,$Y, not in the middle of the screen"
read -r main_x main_y < <(client_at "$main")
about=$(open_about)
read -r about_x about_y < <(client_at "$about")
import -window root "$artefacts/placement_bare.png"
[ "$about_x $about_y" = "$main_x $main_y" ] ||
  fail "the About box is at $about_x,$about_y, not at the main dialog's client area $main_x,$main_y"
close_about
end_program

# --- Under a window manager.
# The X server resets once the program, its last client, has left, and
# refuses connections a moment: a window manager that came too early has
# ended, and is started again.
start_wm() {
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
}
wm_runs() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
  kill -0 "$wm_pid" 2>/dev/null || start_wm
  return 1
}
start_wm
wait_until wm_runs || fail "openbox did not start"

start_program
xprop -id "$main" WM_NORMAL_HINTS | grep -qi 'specified location' &&
  fail "under a window manager the main dialog still asks for a position: $(xprop -id "$main" WM_NORMAL_HINTS)"
# The About box follows the main dialog wherever it is moved.
for to in "300 250" "60 40"; do
  read -r to_x to_y <<<"$to"
  xdotool windowmove --sync "$main" "$to_x" "$to_y"
  settled "$main" || fail "the main dialog kept moving"
  read -r main_x main_y < <(client_at "$main")
  about=$(open_about)
  settled "$about" || fail "the About box kept moving"
  read -r frame_x frame_y < <(frame_at "$about")
  echo "window manager: main dialog's client area at $main_x,$main_y; About box's frame at $frame_x,$frame_y"
  [ "$frame_x $frame_y" = "$main_x $main_y" ] ||
    fail "the About box's frame is at $frame_x,$frame_y, not at the main dialog's client area $main_x,$main_y"
  import -window root "$artefacts/placement_wm.png"
  close_about
done
end_program

echo "PASS: centred without a window manager, placed by openbox; the About box at the main dialog's client area; WM_CLASS matches StartupWMClass"

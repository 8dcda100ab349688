#!/usr/bin/env bash
# The support address on a real X display, used with the mouse as a person
# would: it is drawn as a link (blue, underlined), turns to the hover colour
# under the pointer, and a click with no mail client to open it beeps and
# shows the error box. The desktop's launcher is replaced by one that fails,
# so nothing real is ever opened. Keeps screenshots in the artefact folder.
#
#   link_label_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

# A registry file without a web-page association, so the fallback gives up
# too, and a launcher that answers "no handler" after noting what it was asked.
printf 'Windows Registry Editor Version 5.00\r\n\r\n' >"$work/registry.reg"
cat >"$work/no-mail-client" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >>"$work/launcher.log"
exit 3
EOF
chmod +x "$work/no-mail-client"

start_display

env -u QT_QPA_PLATFORM ORVEL_REGISTRY="$work/registry.reg" ORVEL_XDG_OPEN="$work/no-mail-client" "$bin" \
  >"$work/app.log" 2>&1 &
app_pid=$!

focus_main_window
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y of the client area (no window manager)

# Control 1005 at 109, 31 dialog units of 7 x 13 pixels: 191, 50 in the
# client area. The region holds the address and nothing else that is drawn.
label_x=$((X + 191))
label_y=$((Y + 50))
region="260x16+$((label_x - 2))+$((label_y - 1))"

pixels() { convert "$1" -crop "$region" +repage txt:- | tail -n +2; }
# How many pixels of the region have the colour (hex RRGGBB).
count_colour() { pixels "$1" | grep -ci "#$2" || true; }
# The most pixels one colour other than the background has on one row (an
# underline), as "count colour".
longest_row() {
  pixels "$1" | awk -v bg="$2" '{
      split($1, xy, /[,:]/); c = toupper($3)
      if (c != bg) n[xy[2] " " c]++
    } END { m = 0; for (k in n) if (n[k] > m) { m = n[k]; split(k, p, " "); best = p[2] } print m, best }'
}
# Takes screenshot $1 until "$2" holds for it (the window may still be
# painting); the last one stays for the checks that follow.
shot_until() {
  local shot=$1
  shift
  shot_holds() { import -window root "$shot" && "$@"; }
  wait_until shot_holds "$@" || true
}
background_of() { convert "$1" -crop "1x1+$((label_x - 2))+$((label_y - 1))" +repage txt:- | tail -n1 | awk '{print toupper($3)}'; }
link_coloured() { [ "$(count_colour "$1" 0000EE)" -gt 50 ]; }
hovered() {
  local run colour
  read -r run colour < <(longest_row "$1" "$(background_of "$1")")
  [ "$(count_colour "$1" 0000EE)" -eq 0 ] && [ "$run" -ge 100 ]
}

# Away from the label: blue text with a blue underline as wide as the text.
xdotool mousemove 5 700
idle="$artefacts/link_label_idle.png"
shot_until "$idle" link_coloured "$idle"
background=$(background_of "$idle")
read -r run colour < <(longest_row "$idle" "$background")
link_coloured "$idle" || fail "the address is not drawn in the link colour"
[ "$colour" = "#0000EE" ] && [ "$run" -ge 100 ] ||
  fail "no underline in the link colour under the address (longest row: $run pixels of $colour)"

# Under the pointer: the hover colour, underlined; no link colour left.
xdotool mousemove $((label_x + 20)) $((label_y + 6))
hover="$artefacts/link_label_hover.png"
shot_until "$hover" hovered "$hover"
[ "$(count_colour "$hover" 0000EE)" -eq 0 ] || fail "the link colour stays under the pointer"
read -r run colour < <(longest_row "$hover" "$background")
[ "$run" -ge 100 ] || fail "no underline in the hover colour (longest row $run of $colour)"
echo "hover colour $colour"

# A click: the launcher is asked for the mailto: target and fails; the error
# box appears, and while it is up the label is no longer hovered.
xdotool click 1
box=$(await_window '^orvel-diag$') || fail "the error box did not appear"
error="$artefacts/link_label_error.png"
shot_until "$error" link_coloured "$error"
[ "$(cat "$work/launcher.log")" = "mailto:podpora@orvel.example" ] ||
  fail "the launcher was asked for '$(cat "$work/launcher.log")'"
link_coloured "$error" || fail "the label is not in the link colour while the box is up"

xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
wait_until not_visible '^orvel-diag$' || fail "Enter did not close the error box"
ended && fail "the program ended with the error box"

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
wait_until ended || fail "the program did not end after Esc"
echo "PASS: link drawn, hovered, clicked into the error box; screenshots in $artefacts"

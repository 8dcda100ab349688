#!/usr/bin/env bash
# The program on a Wayland-only session, as a person would use it: a
# headless sway (no X server anywhere), keys typed with wtype, a pointer of
# our own through the compositor's virtual-pointer protocol, screenshots
# with grim. Checks that the window is native (xdg-shell) and carries the
# desktop entry's id as its app_id, that a keyboard scan and the About box
# work, and that the hand pointer over the link stays while its tooltip
# shows. Keeps wayland_main.png and wayland_link_tooltip.png in the
# artefact folder.
#
# sway refuses to run as root: it runs as the unprivileged user "nobody".
#
#   wayland_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"
here=$(cd "$(dirname "$0")" && pwd)

for tool in sway wtype grim swaymsg setpriv /usr/bin/python3 convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps installs it)"
done
py=/usr/bin/python3

shared="$work/common/Dezadovu Shared"
mkdir -p "$shared"
printf 'MZ' >"$shared/komponenta.dll"
head -c 2048 /dev/zero >"$shared/data.bin"
write_registry "$work/common"

# The compositor's runtime folder belongs to its user.
runtime="$work/runtime"
mkdir -p "$runtime"
chmod 755 "$work"
chown nobody "$runtime"
chmod 700 "$runtime"
cat >"$runtime/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1024x768 position 0 0
CONF
chmod 644 "$runtime/sway.conf"

sway_pid=""
pointer_pid=""
stop_session() {
  exec 8>&- 2>/dev/null || true
  [ -n "$pointer_pid" ] && kill "$pointer_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  cleanup
}
trap stop_session EXIT

env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
  sway -c "$runtime/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
sway_listens() { compgen -G "$runtime/wayland-*" >/dev/null && compgen -G "$runtime/sway-ipc.*" >/dev/null; }
wait_until sway_listens || true
socket=$(cd "$runtime" && compgen -G 'wayland-[0-9]' | head -n1) || { cat "$work/sway.log" >&2; fail "sway did not start"; }
export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket"
SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*" | head -n1)
export SWAYSOCK
unset DISPLAY

# The windows of the program as "app_id<TAB>shell<TAB>x<TAB>y<TAB>w<TAB>h<TAB>name", one a
# line, with the position and size of the window's content on the output.
windows() {
  swaymsg -r -t get_tree | "$py" -c '
import json, sys
def walk(node):
    if node.get("pid") and node.get("type") in ("con", "floating_con"):
        r, w = node["rect"], node["window_rect"]
        print("\t".join(str(v) for v in (node.get("app_id"), node.get("shell"), r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"], node.get("name"))))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
window_line() { windows | awk -F'\t' -v name="$1" '$7 == name' | head -n1; }
# Waits for a window named $1 (exactly); prints its line.
await_window() {
  shows() { [ -n "$(window_line "$1")" ]; }
  wait_until shows "$1" && window_line "$1"
}
# The line of window $1 once two looks 0.2 s apart agree: sway may still
# add the title bar after a window first shows, which moves its content.
settled_window() {
  local line previous=""
  same_twice() {
    line=$(window_line "$1")
    [ -n "$line" ] && [ "$line" = "$previous" ] && return 0
    previous=$line
    sleep 0.2
    return 1
  }
  wait_until same_twice "$1" && echo "$line"
}
await_no_window() {
  gone() { ! windows | awk -F'\t' -v name="$1" '$7 == name { found = 1 } END { exit !found }'; }
  wait_until gone "$1"
}
# Whether the window named $1 has the keyboard.
focused() {
  swaymsg -r -t get_tree | "$py" -c '
import json, sys
def walk(node):
    if node.get("focused") and node.get("name") == sys.argv[1]:
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))
sys.exit(1)' "$1"
}
# Types keys. wtype brings a keyboard of its own each time: the program needs
# a moment to take its keymap before the first key, and the keys before the
# keyboard goes.
keys() { wtype -s 300 "$@" -s 300; }

# Under AddressSanitizer the toolkit is kept from loading its OpenGL client
# integration: Mesa's software driver, which that loads, leaks 128 bytes and
# is unloaded before the leak check, so the report names no module that a
# suppression could match. The window itself draws without OpenGL either way.
sanitized=()
ldd "$bin" 2>/dev/null | grep -q libasan && sanitized=(QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none)
env -u QT_QPA_PLATFORM -u DISPLAY ${sanitized[@]+"${sanitized[@]}"} ORVEL_REGISTRY="$work/registry.reg" "$bin" \
  >"$work/app.log" 2>&1 &
app_pid=$!

main=$(await_window "ORVEL Diagnostika") || fail "the main window did not appear on Wayland"
IFS=$'\t' read -r app_id shell win_x win_y win_w win_h _ <<<"$main"
desktop_id=$(basename "$(compgen -G "$here/../../res/desktop/*.desktop" | head -n1)" .desktop)
[ "$shell" = xdg_shell ] || fail "the window is not a native Wayland window (shell '$shell')"
[ "$app_id" = "$desktop_id" ] || fail "the app_id is '$app_id', not the desktop entry's id '$desktop_id'"
echo "native window, app_id $app_id, at $win_x,$win_y ${win_w}x$win_h"

# A keyboard scan: two Tabs from "Zavřít" reach "Zahájit kontrolu".
wait_until focused "ORVEL Diagnostika" || fail "the main window did not get the keyboard"
keys -k Tab -k Tab -k space
await_window "Informace" >/dev/null || fail "the keyboard scan showed no completion box"
wait_until focused "Informace" || fail "the completion box did not get the keyboard"
keys -k Return
await_no_window "Informace" || fail "Enter did not dismiss the completion box"
wait_until focused "ORVEL Diagnostika" || fail "the main window did not get the keyboard back"
grim "$artefacts/wayland_main.png"

# The About box through the dialog's own system menu (Shift+F10, "o").
keys -M shift -k F10 -m shift -s 500 o
about=$(await_window "O aplikaci ORVEL Diagnostika") || fail "Shift+F10, o did not open the About box"
[ "$(cut -f1 <<<"$about")" = "$desktop_id" ] || fail "the About box's app_id is not $desktop_id"
wait_until focused "O aplikaci ORVEL Diagnostika" || fail "the About box did not get the keyboard"
keys -k Return
await_no_window "O aplikaci ORVEL Diagnostika" || fail "Enter did not close the About box"
wait_until focused "ORVEL Diagnostika" || fail "the main window did not get the keyboard back"

# The pointer. The address (control 1005 at 109, 31 dialog units of 7 x 13
# pixels) is at 191, 50 of the window's content.
mkfifo "$work/pointer"
"$py" "$here/wayland_pointer.py" 1024 768 <"$work/pointer" >"$work/pointer.log" 2>&1 &
pointer_pid=$!
exec 8>"$work/pointer"
point() {
  local before
  before=$(grep -c '^ok' "$work/pointer.log" || true)
  echo "$*" >&8
  taken() { [ "$(grep -c '^ok' "$work/pointer.log" || true)" -gt "$before" ]; }
  wait_until taken && return 0
  cat "$work/pointer.log" >&2
  fail "the compositor did not take the pointer's '$*'"
}
wait_until grep -q '^ready' "$work/pointer.log" || { cat "$work/pointer.log" >&2; fail "no virtual pointer"; }

# Where the content is now, the window's decorations settled.
main=$(settled_window "ORVEL Diagnostika") || fail "the main window did not settle"
IFS=$'\t' read -r _ _ win_x win_y _ _ _ <<<"$main"
echo "content at $win_x,$win_y"

# Over the address (its left end at 178 of the content), well inside it.
label_x=$((win_x + 178 + 70))
label_y=$((win_y + 50 + 6))
# Over the dialog's plain background, below the list.
plain_x=$((win_x + 100))
plain_y=$((win_y + 325))

# The pointer's outline at (x, y): the near-black pixels from just left of
# it down and to the right, as "x,y" pairs. Nothing else drawn there is black
# (the address is blue, the background grey). The compositor draws the
# pointer into every screenshot.
outline() {
  grim -g "$(($1 - 4)),$2 20x16" "$work/outline.png"
  convert "$work/outline.png" txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $3 < 48 && $4 < 48 && $5 < 48 { printf "%s,%s ", $1, $2 }'
}
# Whether the tooltip (the toolkit's tooltip colour) shows anywhere: where
# the compositor places the popup is its own affair.
tip_shows() {
  grim "$work/tip.png"
  [ "$(convert "$work/tip.png" -fill black +opaque '#FFFFDC' -fill white -opaque '#FFFFDC' \
    -format '%[fx:int(mean*w*h+0.5)]' info:)" -gt 200 ]
}

# The arrow, over the plain background.
point move "$plain_x" $((plain_y + 2))
point move "$plain_x" "$plain_y"
arrow_drawn() { arrow=$(outline "$plain_x" "$plain_y") && [ -n "$arrow" ]; }
wait_until arrow_drawn || fail "no pointer drawn over the dialog"

# The hand: just moved onto the address, looked at before its tooltip (half
# a second later) shows; where the tooltip came first, the pointer leaves
# for the plain background and comes back.
tip_hidden() { ! tip_shows; }
hand_drawn() { hand=$(outline "$label_x" "$label_y") && [ -n "$hand" ] && [ "$hand" != "$arrow" ]; }
onto_the_address() {
  point move "$plain_x" "$plain_y"
  wait_until tip_hidden || fail "the tooltip stayed after the pointer left the address"
  point move $((label_x - 3)) "$label_y"
  point move "$label_x" "$label_y"
  patience=10 wait_until hand_drawn || true
}
hand=""
for _ in 1 2 3 4 5; do
  onto_the_address
  tip_shows || break
  hand=""
done
[ -n "$hand" ] || fail "the tooltip showed before the pointer could be looked at"
[ "$hand" != "$arrow" ] || fail "the pointer over the address is the arrow"

# Once the tooltip shows, the pointer must still be the hand. It shows after
# half a second; a busy machine may take longer to draw it. Should a hover
# go unseen, the pointer leaves and comes back, at most twice.
for attempt in 1 2 3; do
  patience=10 wait_until tip_shows && break
  [ "$attempt" = 3 ] && break
  onto_the_address
done
if ! tip_shows; then
  grim "$artefacts/wayland_no_tooltip.png"
  fail "no tooltip for the address (screenshot wayland_no_tooltip.png)"
fi
grim "$artefacts/wayland_link_tooltip.png"
with_tip=$(outline "$label_x" "$label_y")
if [ "$with_tip" != "$hand" ]; then
  [ "$with_tip" = "$arrow" ] && fail "the pointer turned into the arrow when the tooltip showed"
  fail "the pointer changed when the tooltip showed"
fi

# Esc ends the program, with status 0.
point move "$plain_x" "$plain_y"
keys -k Escape
wait_until ended || fail "Esc did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS: native on Wayland as $app_id; keyboard scan, About box; the hand stays while the tooltip shows; screenshots in $artefacts"

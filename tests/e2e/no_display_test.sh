#!/usr/bin/env bash
# A display that does not answer, as a user on ssh or in a broken session
# meets it: DISPLAY naming an X server that is not there, WAYLAND_DISPLAY
# naming a compositor that has gone (its socket left behind) or never was.
# Each ends with the one line an unset DISPLAY gives and status 1, never an
# abort. A gone compositor beside a live X server still shows the window there.
# On a bare X server the program's look at it keeps its connection until the
# toolkit has its own: a server whose last client leaves resets, and then
# refuses the toolkit for a moment (which aborted the program now and then).
#
#   no_display_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

command -v python3 >/dev/null || fail "python3 is missing"
command -v strace >/dev/null || fail "strace is missing (scripts/deps installs it)"
mkdir -p "$work/common/Dezadovu Shared" "$work/runtime"
chmod 700 "$work/runtime"
write_registry "$work/common"

# A display number with no server: neither its socket nor its lock exists.
nothing=""
for n in $(seq 90 200); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { nothing=":$n"; break; }
done
[ -n "$nothing" ] || fail "no free display number"
# The socket a compositor leaves behind when it ends without removing it.
python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1)' \
  "$work/runtime/wayland-gone"

expected="orvel-diag: no display to show the window on"
#  case | environment (beside ORVEL_REGISTRY and XDG_RUNTIME_DIR)
cases=(
  "DISPLAY at nothing | DISPLAY=$nothing"
  "X11 asked for, at nothing | DISPLAY=$nothing QT_QPA_PLATFORM=xcb"
  "gone compositor | WAYLAND_DISPLAY=wayland-gone"
  "gone compositor by its path | WAYLAND_DISPLAY=$work/runtime/wayland-gone"
  "compositor that never was | WAYLAND_DISPLAY=wayland-never"
  "gone compositor, DISPLAY at nothing | WAYLAND_DISPLAY=wayland-gone DISPLAY=$nothing"
  "Wayland asked for, compositor gone | WAYLAND_DISPLAY=wayland-gone QT_QPA_PLATFORM=wayland"
)
for line in "${cases[@]}"; do
  name=${line%% | *}
  read -r -a vars <<<"${line#* | }"
  status=0
  # Bounded: a program that waited for the display instead would hang here.
  timeout 60 env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_SESSION_TYPE \
    ORVEL_REGISTRY="$work/registry.reg" XDG_RUNTIME_DIR="$work/runtime" "${vars[@]}" "$bin" \
    >"$work/out.log" 2>"$work/err.log" </dev/null || status=$?
  [ "$status" -eq 1 ] || fail "$name: status $status, not 1; it said: $(cat "$work/out.log" "$work/err.log")"
  [ "$(cat "$work/err.log")" = "$expected" ] || fail "$name: it said '$(cat "$work/err.log")', not '$expected'"
  [ ! -s "$work/out.log" ] || fail "$name: it wrote to standard output: $(cat "$work/out.log")"
  echo "ok: $name (${vars[*]})"
done

# A gone compositor with a live X server beside it, and no other client:
# the window shows on X. The connections to the X server and their ends are
# traced.
start_display
# LeakSanitizer cannot run under ptrace: a sanitized build's leak check is off here.
strace -qq -e trace=connect,close -o "$work/trace" \
  env -u QT_QPA_PLATFORM -u WAYLAND_SOCKET -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$work/runtime" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  WAYLAND_DISPLAY=wayland-gone ORVEL_REGISTRY="$work/registry.reg" "$bin" >"$work/app.log" 2>&1 &
app_pid=$!
focus_main_window "gone compositor, live X server"
# The first connection made to the X server stays open until a second one
# (the toolkit's) is made.
x_socket="X${DISPLAY#:}"
verdict=$(awk -v sock="/tmp/.X11-unix/$x_socket\"" '
  /connect\(/ && / = 0$/ && index($0, sock) {
    match($0, /connect\([0-9]+/); fd = substr($0, RSTART + 8, RLENGTH - 8)
    if (++connections == 1) first = fd
    else if (connections == 2 && !closed) { print "kept"; exit }
  }
  connections == 1 && /close\(/ && / = 0$/ {
    match($0, /close\([0-9]+/); if (substr($0, RSTART + 6, RLENGTH - 6) == first) closed = 1
  }
  END { if (connections < 2) print "one connection"; else if (closed) print "closed first" }' "$work/trace" | head -n1)
[ "$verdict" = kept ] ||
  fail "the look at a bare X server left it without a client before the toolkit connected ($verdict)"
end_with_escape "gone compositor, live X server"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "gone compositor, live X server: the program ended with status $status"

echo "PASS: an X server or compositor that does not answer is told in one line with status 1; a live X server beside a gone compositor shows the window"

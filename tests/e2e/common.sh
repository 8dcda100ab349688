# What every end-to-end script shares: its arguments (the orvel-diag binary
# and the artefact folder), a work folder removed at the end together with
# the program and the display, fail(), a display of our own, and waits for
# conditions.
#
#   . "$(dirname "$0")/common.sh" "$@"

bin=$(realpath "$1")
artefacts=$2
mkdir -p "$artefacts"
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/app.log" ] && sed 's/^/app: /' "$work/app.log" >&2
  [ -f "$work/wm.log" ] && sed "s/^/wm: /" "$work/wm.log" >&2
  exit 1
}

# How long a wait allows, in seconds: the tests run on shared machines whose
# cores may all be busy, and a wait ends as soon as its condition holds.
patience=60

# Runs "$@" until it succeeds, every tenth of a second, for up to $patience
# seconds; fails when it never did.
wait_until() {
  local end=$((SECONDS + patience))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
not_visible() { ! visible "$1"; }
# Prints the first visible window whose name matches $1 once there is one;
# fails after $patience seconds.
await_window() { timeout "$patience" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1; }
# Whether window $1 has the keyboard focus.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# Whether the program has ended.
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# How many windows of the program show.
shown_windows() { { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true; } | wc -l; }

# A registry file at $work/registry.reg naming $1 as the Common Files folder.
write_registry() {
  cat >"$work/registry.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]
"CommonFilesDir"="$1"
REG
}

# Xvfb on a free display (it tells its number when it is ready), of the
# given size or 1024x768; exports DISPLAY.
start_display() {
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Scans by keyboard from the main window's first focus ("Zavřít": two Tabs
# reach "Zahájit kontrolu") and dismisses the completion box with Enter.
scan_and_dismiss() {
  xdotool key Tab Tab space
  local box
  box=$(await_window '^Informace$') || fail "the completion box did not appear"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_until not_visible '^Informace$' || fail "Enter did not dismiss the completion box"
}

# Sets $window to the main window once it shows and focuses it; $1 names the
# case in the failure.
focus_main_window() {
  window=$(await_window '^ORVEL Diagnostika$') || fail "${1:+$1: }the main window did not appear"
  xdotool windowfocus --sync "$window"
}

# Presses Esc in the main window and waits for the program to end; $1 names
# the case in the failure.
end_with_escape() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key Escape
  wait_until ended || fail "${1:+$1: }the program did not end after Esc"
}

# Saves the report by keyboard from the main window after a scan: Shift+Tab
# from "Zahájit kontrolu" reaches "Uložit", Space opens Save As, where the
# path $1 (ASCII, without extension: ".txt" is added) is typed and Enter
# pressed. Waits up to 20 s for "$1.txt".
save_report_by_keyboard() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key shift+Tab space
  local dialog
  dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Save As$' | head -n1) ||
    fail "the Save As dialog did not appear"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  # The name field holds "orvel-diag", selected: typing replaces it.
  xdotool type --delay 10 "$1"
  xdotool key Return
  for _ in $(seq 200); do
    [ -s "$1.txt" ] && return 0
    # A completion list over the name field may take an Enter first.
    [ $((_ % 50)) -eq 0 ] && xdotool key Return
    sleep 0.1
  done
  fail "no report at $1.txt"
}

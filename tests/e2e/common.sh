# What every end-to-end script shares: its arguments (the orvel-diag binary
# and the artefact folder), a work folder removed at the end together with
# the program and the display, fail(), and a display of our own.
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
  exit 1
}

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
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Scans by keyboard from the main window's first focus ("Zavřít": two Tabs
# reach "Zahájit kontrolu") and dismisses the completion box with Enter.
scan_and_dismiss() {
  xdotool key Tab Tab space
  local box
  box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Informace$' | head -n1) ||
    fail "the completion box did not appear"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Informace$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "Enter did not dismiss the completion box"
}

# Sets $window to the main window once it shows and focuses it; $1 names the
# case in the failure.
focus_main_window() {
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^ORVEL Diagnostika$' | head -n1) ||
    fail "${1:+$1: }the main window did not appear"
  xdotool windowfocus --sync "$window"
}

# Presses Esc in the main window and waits up to 5 s for the program to end;
# $1 names the case in the failure.
end_with_escape() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key Escape
  for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "${1:+$1: }the program did not end after Esc"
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

#!/usr/bin/env bash
# The main window on a real X display, driven by keyboard as a person would:
# Tab to "Zahájit kontrolu", Space starts a scan of a prepared folder, Enter
# dismisses the completion box, Esc closes the window and the program ends.
# Keeps a screenshot of the filled list in the artefact folder. Then once
# more, closing the window while a scan of a big folder runs.
#
#   main_window_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

# The shared-component folder (with a subfolder, which yields no row) and a
# registry that points at it.
shared="$work/common/Dezadovu Shared"
mkdir -p "$shared/podsložka"
printf 'MZ' >"$shared/komponenta.dll"
head -c 4096 /dev/zero >"$shared/data.bin"
: >"$shared/prázdný soubor.txt"
printf 'x' >"$shared/podsložka/uvnitř.txt"
write_registry "$work/common"

start_display

# Options for the toolkit on the command line must change nothing.
env -u QT_QPA_PLATFORM ORVEL_REGISTRY="$work/registry.reg" "$bin" -platform offscreen -style windows \
  >"$work/app.log" 2>&1 &
app_pid=$!

focus_main_window

close_and_check_end() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key Escape
  wait_until ended || fail "the program did not end after Esc"
}

if ! nm -C "$bin" 2>/dev/null | grep 'ScanThreadProc' >/dev/null; then
  # The scan is not built in yet: only the window and its closing are checked.
  import -window root "$artefacts/main_window.png"
  close_and_check_end
  echo "SKIP: the scan is not part of this build"
  exit 77
fi

scan_and_dismiss
sleep 0.3  # for the picture alone: a moment to paint the rows
import -window root "$artefacts/main_window.png"

close_and_check_end

# Closing while a scan runs: the program ends at once, with no box after
# the window is gone. A big folder keeps the scan busy meanwhile.
rm -rf "$shared"
mkdir -p "$shared"
seq -f "$shared/soubor%05g.dll" 30000 | xargs -d '\n' touch
env -u QT_QPA_PLATFORM ORVEL_REGISTRY="$work/registry.reg" "$bin" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(await_window '^ORVEL Diagnostika$') || fail "the main window did not appear a second time"
xdotool windowfocus --sync "$window"
xdotool key Tab Tab space
# The scan runs on a thread of its own beside the main one (both carry the
# program's name; the toolkit's have names of their own).
scan_runs() { [ "$(cat /proc/"$app_pid"/task/*/comm 2>/dev/null | grep -c '^orvel-diag$')" -ge 2 ]; }
wait_until scan_runs || fail "Tab, Tab, Space started no scan"
close_and_check_end
xdotool search --onlyvisible --name '^Informace$' >/dev/null 2>&1 && fail "a box appeared after the window was gone"
grep -qiE 'sanitizer|segmentation|abort' "$work/app.log" && fail "the program did not end cleanly"

echo "PASS: scanned, dismissed the box, closed with Esc, closed during a scan; screenshot in $artefacts/main_window.png"

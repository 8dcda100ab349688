#!/usr/bin/env bash
# The report, saved as a person would: Tab to "Zahájit kontrolu", Space,
# Enter on the completion box, Tab to "Uložit", Space, type a path in the
# Save As dialog, Enter. The saved bytes must be the expected report.
#
#   report_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

shared="$work/common/Dezadovu Shared"
mkdir -p "$shared/podsložka"
head -c 4096 /dev/zero >"$shared/data.bin"
: >"$shared/prázdný.txt"
write_registry "$work/common"

start_display

env -u QT_QPA_PLATFORM ORVEL_REGISTRY="$work/registry.reg" "$bin" >"$work/app.log" 2>&1 &
app_pid=$!
focus_main_window

scan_and_dismiss

# Save: the focus is back on "Zahájit kontrolu"; Shift+Tab reaches "Uložit".
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key shift+Tab space
dialog=$(await_window '^Save As$') || fail "the Save As dialog did not appear"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
import -window root "$artefacts/save_as.png"
# The name field holds "orvel-diag", selected: typing replaces it; ".txt" is added.
# (An ASCII name: xdotool types other characters through a remapped key,
# which does not always arrive.)
xdotool type --delay 10 "$work/zprava"
xdotool key Return
# A completion list over the name field takes the first Enter: where the
# dialog is still there well after it, one more ends it.
patience=10 wait_until not_visible '^Save As$' || xdotool key Return
wait_until not_visible '^Save As$' || fail "Enter did not end the Save As dialog"

report="$work/zprava.txt"
wait_until test -s "$report" || fail "no report at $report"

today=$(date -u -r "$shared/data.bin" +%d/%m/%Y)
expected="$work/expected"
{
  printf 'N\xe1zev souboru\tVerze souboru\tVelikost\tDatum\r\n'
  printf 'data.bin\t\t4096\t%s\r\n' "$today"
  printf 'pr\xe1zdn\xfd.txt\t\t0\t%s\r\n' "$today"
} >"$expected"
cmp "$expected" "$report" || { od -c "$report" | head -20 >&2; fail "the report differs from the expected bytes"; }

end_with_escape
echo "PASS: scanned, saved through the Save As dialog by keyboard, report byte for byte as expected"

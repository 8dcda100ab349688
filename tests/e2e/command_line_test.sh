#!/usr/bin/env bash
# The command line, with no display at all. --report FILE and --report -
# write the very bytes that the window's "Uložit" saves for the same folder
# (PE files, a file without a version, a Czech name, a subfolder) and print
# nothing else; a destination an unprivileged user may not write and a full
# disk are told in the words of the window's error box, with exit status 1,
# and change nothing; --help and --version print to standard output; a
# --report without its FILE is a usage error (2); a window asked for when
# the window program is missing is told (1). None of it loads a display's
# libraries.
#
#   command_line_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

make_demo=$(dirname "$bin")/tests/orvel-make-demo
[ -x "$make_demo" ] || { echo "SKIP: no orvel-make-demo beside $bin"; exit 77; }
chmod 755 "$work"
"$make_demo" "$work/demo"
export ORVEL_REGISTRY="$work/demo/registry.reg"

# Nothing of a display reaches the program.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

# What the window saves, by keyboard, on a display that ends with it.
start_display
env -u QT_QPA_PLATFORM "$bin" >"$work/app.log" 2>&1 &
app_pid=$!
focus_main_window
scan_and_dismiss
save_report_by_keyboard "$work/window"
end_with_escape
kill "$xvfb_pid"
xvfb_pid=""
unset DISPLAY

# The command line loads nothing of a display: no toolkit, X11 or Wayland
# library.
display_libraries=$(ldd "$bin" | grep -Ei 'libQt|libxcb|libX11|libwayland|libEGL|libGL' || true)
[ -z "$display_libraries" ] || fail "the command line loads a display's libraries: $display_libraries"

# --report FILE: the same bytes, nothing printed.
headless "$bin" --report "$work/command.txt" >"$work/out" 2>"$work/err" ||
  fail "--report FILE ended with $?: $(cat "$work/err")"
[ -s "$work/out" ] || [ -s "$work/err" ] && fail "--report FILE printed: $(cat "$work/out" "$work/err")"
cmp "$work/window.txt" "$work/command.txt" || fail "--report FILE differs from the window's report"
grep -q "orvel-core.dll	2.4.1.310	" "$work/command.txt" || fail "no version read: $(od -c "$work/command.txt" | head)"

# --report -: the report on standard output and nothing else anywhere.
headless "$bin" --report - >"$work/stdout.txt" 2>"$work/err" || fail "--report - ended with $?"
[ -s "$work/err" ] && fail "--report - printed on standard error: $(cat "$work/err")"
cmp "$work/window.txt" "$work/stdout.txt" || fail "--report - differs from the window's report"

# /dev/stdout into a pipe: written to, as a device or FIFO always is.
headless "$bin" --report /dev/stdout 2>"$work/err" | cat >"$work/devstdout.txt" || fail "--report /dev/stdout failed"
cmp "$work/window.txt" "$work/devstdout.txt" || fail "--report /dev/stdout differs: $(cat "$work/err")"

# A folder that is not there: the title line alone, status 0, and one line
# that says which folder.
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"CommonFilesDir"="%s/nowhere"\n' \
  "$work" >"$work/missing.reg"
ORVEL_REGISTRY="$work/missing.reg" headless "$bin" --report "$work/empty.txt" 2>"$work/err" ||
  fail "a missing folder ended with $?"
cmp <(head -n1 "$work/window.txt") "$work/empty.txt" || fail "a missing folder's report is not the title line alone"
[ "$(cat "$work/err")" = "orvel-diag: folder not found: $work/nowhere/Dezadovu Shared" ] ||
  fail "a missing folder was told as: $(cat "$work/err")"

# --help and --version on standard output, status 0.
headless "$bin" --help >"$work/out" 2>"$work/err" || fail "--help ended with $?"
grep -q -- '--report FILE' "$work/out" && grep -q ORVEL_REGISTRY "$work/out" && grep -q 'Exit status' "$work/out" ||
  fail "--help says: $(cat "$work/out")"
headless "$bin" --version >"$work/out" 2>"$work/err" || fail "--version ended with $?"
grep -Eq '^orvel-diag \(ORVEL Diagnostika\) [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' "$work/out" ||
  fail "--version says: $(cat "$work/out")"

# A usage error: status 2, a usage line on standard error, nothing written.
status=0
headless "$bin" --report >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "--report without FILE ended with $status"
grep -q '^Usage: orvel-diag ' "$work/err" && [ ! -s "$work/out" ] || fail "the usage error said: $(cat "$work/err")"

# A window asked of a command line whose window program is missing: told,
# status 1.
mkdir "$work/alone"
cp "$bin" "$work/alone/orvel-diag"
status=0
headless "$work/alone/orvel-diag" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q "^orvel-diag: cannot start the window program .*: No such file or directory$" "$work/err" ||
  fail "a missing window program ended with $status: $(cat "$work/err")"

if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "PASS (without the unprivileged and full-disk cases: they need root and unshare -m)"
  exit 0
fi

# As an unprivileged user: a folder that takes no new file, and a report of
# someone else's there that may not be written, are refused and kept.
nobody=65534
mkdir "$work/bin" "$work/locked"
cp "$bin" "$work/bin/orvel-diag"
printf 'earlier report\r\n' >"$work/locked/theirs.txt"
chmod 0644 "$work/locked/theirs.txt"
for name in new.txt theirs.txt; do
  status=0
  headless setpriv --reuid=$nobody --regid=$nobody --clear-groups "$work/bin/orvel-diag" \
    --report "$work/locked/$name" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "$name as nobody ended with $status"
  [ "$(cat "$work/err")" = "orvel-diag: Cannot create $work/locked/$name: Permission denied" ] ||
    fail "$name as nobody was told as: $(cat "$work/err")"
done
[ "$(ls "$work/locked")" = "theirs.txt" ] && [ "$(cat "$work/locked/theirs.txt")" = $'earlier report\r' ] ||
  fail "a refused save changed the folder: $(ls -la "$work/locked")"

# A full disk: a 64 KiB tmpfs of a private mount namespace, filled up.
mkdir "$work/full"
headless unshare -m --propagation private bash -c '
  set -e
  mount -t tmpfs -o size=64k tmpfs "$1/full"
  printf "earlier report\r\n" >"$1/full/r.txt"
  dd if=/dev/zero of="$1/full/filler" bs=4k 2>/dev/null || true
  status=0
  "$2" --report "$1/full/r.txt" 2>"$1/err" || status=$?
  [ "$status" -eq 1 ] || { echo "ended with $status"; exit 1; }
  [ "$(cat "$1/err")" = "orvel-diag: Disk full while accessing $1/full/r.txt." ] || { echo "told: $(cat "$1/err")"; exit 1; }
  [ "$(cat "$1/full/r.txt")" = "$(printf "earlier report\r")" ] || { echo "the earlier report changed"; exit 1; }
  [ "$(ls -A "$1/full")" = "$(printf "filler\nr.txt")" ] || { echo "left: $(ls -A "$1/full")"; exit 1; }
' full-disk "$work" "$bin" >"$work/full.log" 2>&1 || fail "a full disk: $(cat "$work/full.log")"

echo "PASS: --report FILE and - write the window's bytes; refusals and a full disk told, exit 1, nothing changed; --help, --version, usage error"

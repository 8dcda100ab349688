#!/usr/bin/env bash
# Saving the report as an unprivileged user would, by keyboard (the name
# pasted into the Save As dialog), onto folders that root sets up on tmpfs
# mounts of a private mount namespace: a disk without free inodes or blocks,
# a read-only report, another user's writable report in a sticky folder, and
# names that code page 1250 cannot hold beside the names their 1250 text
# spells. A failed save must be told in a box, and a save that must succeed
# writes exactly the chosen file; either way every other file keeps its
# bytes and nothing is left beside them.
#
#   report_unprivileged_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

if [ -z "${ORVEL_E2E_PRIVATE_MOUNTS:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "SKIP: needs root and a private mount namespace (unshare -m) to set the folders up"
    exit 77
  fi
  ORVEL_E2E_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi

. "$(dirname "$0")/common.sh" "$@"

nobody=65534
# The case folders are mount points: unmounted before the work folder goes.
trap 'for d in "$work"/*/; do mountpoint -q "$d" && umount -l "$d"; done; cleanup' EXIT
chmod 755 "$work"
mkdir -p "$work/bin/window" "$work/home"
# Wherever the build is, nobody may run this copy, and the window program
# beside it.
cp "$bin" "$work/bin/orvel-diag"
cp "$(dirname "$bin")/window/orvel-diag" "$work/bin/window/orvel-diag"
chown "$nobody:$nobody" "$work/home"
own="mode=0755,uid=$nobody,gid=$nobody"

setup_full() {
  printf 'earlier report\r\n' >"$1/r.txt"
  chown "$nobody:$nobody" "$1/r.txt"
  dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null || true
}
setup_readonly() {
  printf 'earlier report\r\n' >"$1/r.txt"
  chown "$nobody:$nobody" "$1/r.txt"
  chmod 0444 "$1/r.txt"
}
setup_sticky() {
  printf 'earlier report\r\n' >"$1/r.txt"
  chown 4321:4321 "$1/r.txt"
  chmod 0666 "$1/r.txt"
}
setup_names() {
  mkdir "$1/?" "$1/日"
  echo unrelated >"$1/c?d.txt"
  echo unrelated >"$1/?/r.txt"
  chown -R "$nobody:$nobody" "$1"
}

# Every entry under a folder with its bytes' checksum, one a line.
snapshot() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while IFS= read -r f; do
    if [ -f "$f" ]; then echo "$f $(md5sum <"$f" | cut -c1-32)"; else echo "$f $(stat -c %F "$f")"; fi
  done)
}

# Nothing was scanned: the report is the title line alone.
report_sum=$(printf 'N\xe1zev souboru\tVerze souboru\tVelikost\tDatum\r\n' | md5sum | cut -c1-32)

start_display

#  case      setup     tmpfs options                        name chosen expected
cases=(
  "full      full      size=64k,nr_inodes=3,$own            r.txt       told"
  "readonly  readonly  $own                                 r.txt       told"
  "sticky    sticky    mode=1777                            r.txt       saved"
  "name      names     $own                                 c日d.txt    saved"
  "folder    names     $own                                 日/r.txt    saved"
  "backslash names     $own                                 c\\d.txt     saved"
)
for line in "${cases[@]}"; do
  read -r name setup options chosen expected <<<"$line"
  dir="$work/$name"
  mkdir "$dir"
  mount -t tmpfs -o "$options" tmpfs "$dir"
  "setup_$setup" "$dir"
  before=$(snapshot "$dir")

  # Started in the folder, which the Save As dialog opens on.
  (cd "$dir" && exec setpriv --reuid=$nobody --regid=$nobody --clear-groups \
    env -u QT_QPA_PLATFORM HOME="$work/home" ORVEL_REGISTRY="$work/none.reg" "$work/bin/orvel-diag") \
    >"$work/app.log" 2>&1 &
  app_pid=$!
  focus_main_window "$name"
  # The first focus is on "Zavřít"; Tab reaches "Uložit".
  xdotool key Tab space
  dialog=$(await_window '^Save As$') || fail "$name: the Save As dialog did not appear"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  # The name is pasted: xdotool types a character outside the keyboard map
  # through a key it remaps for a moment, and that key does not always arrive.
  printf '%s' "$chosen" | xclip -selection clipboard 2>/dev/null
  xdotool key ctrl+a ctrl+v
  xdotool key Return
  # Replacing a file is confirmed first: the prompt is a second "Save As"
  # window, answered once it has the keyboard.
  save_as_windows() { { xdotool search --onlyvisible --name '^Save As$' 2>/dev/null || true; } | wc -l; }
  prompt_answered=""
  save_as_gone() {
    local prompt
    [ "$(save_as_windows)" -eq 0 ] && return 0
    if [ "$(save_as_windows)" -ge 2 ] && [ -z "$prompt_answered" ]; then
      prompt=$(xdotool getwindowfocus 2>/dev/null)
      if [ "$prompt" != "$dialog" ] && xdotool getwindowname "$prompt" 2>/dev/null | grep -q '^Save As$'; then
        xdotool key alt+y
        prompt_answered=$prompt
      fi
    fi
    return 1
  }
  wait_until save_as_gone || fail "$name: the Save As dialog did not end"

  if [ "$expected" = told ]; then
    box=$(await_window '^orvel-diag$') || fail "$name: the failed save was not told"
    import -window root "$artefacts/report_unprivileged_$name.png"
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    want=$before
  else
    want=$({ echo "$before" | p="./$chosen" awk 'substr($0, 1, length(ENVIRON["p"]) + 1) != ENVIRON["p"] " "'
      echo "./$chosen $report_sum"; } | LC_ALL=C sort)
    saved_as_wanted() { [ "$(snapshot "$dir")" = "$want" ]; }
    wait_until saved_as_wanted || true  # compared below, with the difference shown
    # A failure's box would follow the save at once; this look gives it a
    # moment more, and a slow machine can only make it miss one.
    sleep 0.5
    xdotool search --onlyvisible --name '^orvel-diag$' >/dev/null 2>&1 && {
      import -window root "$artefacts/report_unprivileged_$name.png"
      fail "$name: a box appeared where the save should succeed"
    }
  fi
  after=$(snapshot "$dir")
  [ "$after" = "$want" ] || fail "$name: the folder is not as it should be:
$(diff <(echo "$want") <(echo "$after") || true)"

  end_with_escape "$name"
  wait "$app_pid" || fail "$name: the program ended with status $?"
  app_pid=""
  echo "ok: $name ($expected)"
done
echo "PASS: as nobody, each failed save was told, other files kept their bytes, names outside 1250 saved as chosen"

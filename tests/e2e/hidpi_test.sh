#!/usr/bin/env bash
# The main window at the usual density and at twice that (the toolkit's
# scale factor 2): dialog units follow the font, so the window keeps its
# layout and doubles its size. Keeps a screenshot of each in the artefact
# folder (hidpi_scale1.png, hidpi_scale2.png).
#
#   hidpi_test.sh <orvel-diag binary> <artefact folder>
set -euo pipefail

. "$(dirname "$0")/common.sh" "$@"

# An empty shared-component folder: the window alone is looked at.
mkdir -p "$work/common/Dezadovu Shared"
write_registry "$work/common"

start_display 1600x1000

# Starts the program at scale $1, keeps a screenshot, notes the window's
# WIDTH and HEIGHT, and closes it with Esc.
measure() {
  local scale=$1 window
  env -u QT_QPA_PLATFORM -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR \
    QT_SCALE_FACTOR="$scale" ORVEL_REGISTRY="$work/registry.reg" "$bin" >"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(await_window '^ORVEL Diagnostika$') || fail "the main window did not appear at scale $scale"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.5  # for the picture alone: a moment to paint
  import -window root "$artefacts/hidpi_scale$scale.png"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool key Escape
  wait_until ended || fail "the program did not end after Esc at scale $scale"
  app_pid=""
  grep -qiE 'sanitizer|segmentation|abort' "$work/app.log" && fail "the program did not end cleanly at scale $scale"
  return 0
}

measure 1
w1=$WIDTH h1=$HEIGHT
measure 2
w2=$WIDTH h2=$HEIGHT
echo "scale 1: ${w1}x${h1}; scale 2: ${w2}x${h2}"
[ "$w1" -gt 100 ] && [ "$h1" -gt 100 ] || fail "the window at scale 1 is ${w1}x${h1}"
within() { local d=$(($1 - 2 * $2)); [ "${d#-}" -le 4 ]; }
within "$w2" "$w1" || fail "width ${w2} at scale 2 is not twice ${w1}"
within "$h2" "$h1" || fail "height ${h2} at scale 2 is not twice ${h1}"

echo "PASS: ${w1}x${h1} doubled to ${w2}x${h2}; screenshots in $artefacts/hidpi_scale1.png and hidpi_scale2.png"

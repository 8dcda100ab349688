#!/usr/bin/env bash
# The scan's figures on a real X server and on offscreen, in one command:
#
#   bench/real_window.sh [build dir [folder]] [scan_bench options]
#
# 1. Xvfb on a free display and the dialog on it through the xcb platform,
#    over folders of 10,000 and 100,000 images of real sizes (2 KB to 10 MB,
#    the version resource deep inside), the X server's CPU counted per scan;
#    both share the machine's cores, as they do on a desktop.
# 2. The same bench on offscreen over 1,000, 10,000 and 100,000 images of
#    2 to 14 KB, the figures earlier runs were compared by.
#
# The build dir defaults to build/release (configured with BUILD_TESTING=ON),
# the folder to /tmp/orvel-scan-bench, where the image folders are written on
# the first run (a minute or two, about 2 GB of disk: the large images are
# mostly holes) and reused afterwards. Options such as --rounds 5 or --start-delay 10
# go to both runs. The load average is printed before and after each run.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$source_dir/build/release
base=/tmp/orvel-scan-bench
options=()
positional=()
while [ $# -gt 0 ]; do
  case $1 in
    --rounds | --start-delay | --heartbeat-ms) options+=("$1" "$2"); shift 2 ;;
    --*) options+=("$1"); shift ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -ge 1 ] && build=${positional[0]}
[ ${#positional[@]} -ge 2 ] && base=${positional[1]}
bench=$build/bench/scan_bench
[ -x "$bench" ] || { echo "no $bench: build the target scan_bench first" >&2; exit 1; }
mkdir -p "$base"

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb tells its display number on fd 3 once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

echo "== real window: xcb on Xvfb (pid $xvfb_pid), real-sized images"
uptime
DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb \
  "$bench" --real-size --xserver-pid "$xvfb_pid" ${options[@]+"${options[@]}"} "$base" 10000 100000
uptime

kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

echo
echo "== offscreen, small images (2 to 14 KB)"
uptime
env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bench" ${options[@]+"${options[@]}"} "$base" 1000 10000 100000
uptime

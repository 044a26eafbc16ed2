#!/usr/bin/env bash
# Pictures of the real program's main window with two, then four recorders recording MP3, each from
# its own source of a private sound server with a swelling tone on it (so the meters and charts
# move), on a virtual X display of 1280x1024 (Xvfb, xcb, no window manager). Saves
# docs/main-window-<n>-recorders.png (or into the folder given) and prints each window's size.
#   bench/program/screenshots_recorders.sh <path to korvanel> [output folder] [seconds before the picture (20)]
# Needs xvfb, xdotool and imagemagick (import). KORVANEL_BENCH_DISPLAY: the X display number to use.
set -euo pipefail

for c in Xvfb xdotool import xwininfo sox pacat pactl; do
  command -v "$c" >/dev/null || { echo "needs $c" >&2; exit 2; }
done
korvanel=$(realpath "${1:?usage: $0 <path to korvanel> [output folder] [seconds]}")
here=$(cd "$(dirname "$0")" && pwd)
out=$(realpath "${2:-$here/../../docs}")
wait_s=${3:-20}
work=$(mktemp -d /tmp/korvanel-screenshots.XXXXXX)
# shellcheck source=bench/program/bench_session.sh
source "$here/bench_session.sh"
# shellcheck source=bench/program/recorders_setup.sh
source "$here/recorders_setup.sh"

add_sources 4
feed_tones tremolo
start_x 1280x1024

for count in 2 4; do
  home="$work/rec$count"
  mkdir -p "$home"
  write_recorders_ini "$home" "$count" 1
  sed -i 's/^\[System\]$/&\nClosedOK=1/' "$home/Korvanel.ini"   # the last run closed normally
  kp=$(start_program_x "$home"); pids+=("$kp")
  sleep "$wait_s"   # start-up, the recordings under way, the charts filled a little
  window=$(DISPLAY=":$display" xdotool search --onlyvisible --pid "$kp" --name '^Korvanel' | head -n 1)
  [ -n "$window" ] || { echo "no main window shown with $count recorders" >&2; exit 1; }
  DISPLAY=":$display" xwininfo -id "$window" | awk -v n="$count" '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width/ {w = $NF} /Height/ {h = $NF}
    END {printf "%d recorders: window at %d,%d, %dx%d (screen 1280x1024)%s\n", n, x, y, w, h,
         (x + w > 1280 || y + h > 1024) ? ", DOES NOT FIT" : ""}'
  # The journal window, placed under the main window and moved up to fit on the screen, may cover
  # its bottom: the main window is raised for its picture.
  DISPLAY=":$display" xdotool windowraise "$window"
  sleep 1
  DISPLAY=":$display" import -window "$window" "$out/main-window-$count-recorders.png"
  echo "   saved $out/main-window-$count-recorders.png"
  kill "$kp"; wait "$kp" 2>/dev/null || true
done

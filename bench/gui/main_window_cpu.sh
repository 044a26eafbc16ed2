#!/usr/bin/env bash
# CPU of the running program with its main window shown (offscreen), level meter and history chart
# on, recorder active, over a measuring window: "waiting" (active, nothing programmed now) and
# "recording" (MP3 128 Kbps). Real ALSA capture from a private PulseAudio null sink.
#   bench/gui/main_window_cpu.sh <path to korvanel> [seconds]
set -euo pipefail

korvanel=$(realpath "$1")
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/korvanel-gui-bench.XXXXXX)
"$here/../../scripts/pulse-env" start "$work/pulse"
# shellcheck disable=SC1091
source "$work/pulse/env"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  "$here/../../scripts/pulse-env" stop "$work/pulse"
  rm -rf "$work"
}
trap cleanup EXIT

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {   # name, ProgType
  local home="$work/$1"
  mkdir -p "$home/Audio"
  cat > "$home/Korvanel.ini" <<INI
[System]
FirstUse=0
[Rec1]
ActiveOnAppStart=1
ProgType=$2
OutputFormat=1
VuGraphEnabled=1
DirDest=$home/Audio
INI
  QT_QPA_PLATFORM=offscreen "$korvanel" --home "$home" -autostart >"$home/stdout.log" 2>&1 &
  pid=$!
  sleep 10   # start-up, write test and first recording settle
  local t0 c0 t1 c1
  t0=$(date +%s.%N); c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(date +%s.%N); c1=$(cpu_ticks "$pid")
  local rss
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  awk -v c="$((c1 - c0))" -v hz="$ticks" -v a="$t0" -v b="$t1" -v n="$1" -v r="$rss" \
    'BEGIN { printf "%-10s CPU %.2f %% of one core over %.1f s, RSS %d KB\n", n, 100 * c / hz / (b - a), b - a, r }'
  echo "           files: $(find "$home/Audio" -type f \( -name '*.mp3' \) -printf '%f %s bytes; ' 2>/dev/null)"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
}

measure waiting 2      # advanced programme with no slot today: active, waiting
measure recording 0    # every hour programmed: recording MP3 (parameter set 0, 128 Kbps)

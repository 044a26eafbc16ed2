#!/usr/bin/env bash
# Cost of the whole program while it records, side by side with the tools a station could use
# instead: the release program (offscreen, main window shown, level meter and chart on) records a
# 1 kHz tone from a private PulseAudio null sink while ffmpeg (-f pulse) and parec record the same
# source over the same seconds. Per format: CPU-seconds per audio hour (utime + stime of
# /proc/PID/stat), wake-ups per second (voluntary + nonvoluntary context switches of every thread,
# /proc/PID/task/*/status) and resident memory; then the ratios. Last, the program active and
# waiting (nothing programmed) with its window shown, then hidden (needs Xvfb and xdotool).
#   bench/program/program_cost.sh <path to korvanel> [seconds per format] [formats...]
# Formats: wav mp3 ogg flac (default: all four).
set -euo pipefail

korvanel=$(realpath "$1")
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : $# ))
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(wav mp3 ogg flac)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/korvanel-program-bench.XXXXXX)
"$here/../../scripts/pulse-env" start "$work/pulse"
# shellcheck disable=SC1091
source "$work/pulse/env"
source=korvanel_null.monitor
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  "$here/../../scripts/pulse-env" stop "$work/pulse"
  rm -rf "$work"
}
trap cleanup EXIT

# The tone: 1 kHz at -6 dBFS on both channels, for longer than the whole run.
sox -q -n -t raw -r 44100 -c 2 -b 16 -e signed-integer - synth 36000 sine 1000 vol 0.5 2>/dev/null \
  | pacat --playback --raw --rate=44100 --channels=2 --format=s16le >/dev/null 2>&1 &
pids+=($!)

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() {   # every thread's voluntary + nonvoluntary context switches
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s + 0}'
}
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# Index of the format in the program's list and the ffmpeg codec options of its parameter set 0.
format_index() { case $1 in wav) echo 0 ;; mp3) echo 1 ;; ogg) echo 3 ;; flac) echo 8 ;; esac; }
ffmpeg_codec() {
  case $1 in
  wav) echo "-c:a pcm_s16le out.wav" ;;
  mp3) echo "-c:a libmp3lame -b:a 128k out.mp3" ;;
  ogg) echo "-c:a libvorbis -q:a 4 out.ogg" ;;
  flac) echo "-c:a flac out.flac" ;;
  esac
}

write_ini() {   # home, format index, ProgType (0 every hour, 2 an advanced programme without slots)
  mkdir -p "$1/Audio"
  cat > "$1/Korvanel.ini" <<INI
[System]
FirstUse=0
AppStartDoWriteTest=0
[Rec1]
ActiveOnAppStart=1
ProgType=$3
OutputFormat=$2
VuGraphEnabled=1
DirDest=$1/Audio
INI
}

start_program() {   # home; prints the pid
  QT_QPA_PLATFORM=offscreen "$korvanel" --home "$1" -autostart >"$1/stdout.log" 2>&1 &
  echo $!
}

# Measures the given pids over `seconds`; prints "name cpu-s/audio-h wakeups/s rss" per pid.
measure() {   # seconds, name=pid...
  local t0 t1 i
  local -a names ps c0 c1 s0 s1
  for arg in "${@:2}"; do names+=("${arg%%=*}"); ps+=("${arg#*=}"); done
  t0=$(date +%s.%N)
  for i in "${!ps[@]}"; do c0[i]=$(cpu_ticks "${ps[i]}"); s0[i]=$(switches "${ps[i]}"); done
  sleep "$1"
  t1=$(date +%s.%N)
  for i in "${!ps[@]}"; do c1[i]=$(cpu_ticks "${ps[i]}"); s1[i]=$(switches "${ps[i]}"); done
  for i in "${!ps[@]}"; do
    awk -v n="${names[i]}" -v c="$((c1[i] - c0[i]))" -v hz="$ticks" -v a="$t0" -v b="$t1" \
        -v s="$((s1[i] - s0[i]))" -v r="$(rss_mb "${ps[i]}")" \
        'BEGIN { printf "%s %.1f %.1f %s\n", n, 3600 * c / hz / (b - a), s / (b - a), r }'
  done
}

row() { awk -v f="$1" -v n="$2" -v c="$3" -v w="$4" -v r="$5" \
  'BEGIN { printf "%-5s %-9s %8s CPU-s/audio-h %8s wake-ups/s %7s MB\n", f, n, c, w, r }'; }

echo "format tool CPU-s per audio hour, wake-ups per second, resident memory ($seconds s each, side by side)"
for f in "${formats[@]}"; do
  home="$work/$f"
  write_ini "$home" "$(format_index "$f")" 0
  kp=$(start_program "$home"); pids+=("$kp")
  # shellcheck disable=SC2046
  (cd "$home" && exec ffmpeg -nostdin -loglevel error -y -f pulse -i "$source" $(ffmpeg_codec "$f")) &
  fp=$!; pids+=("$fp")
  args=("korvanel=$kp" "ffmpeg=$fp")
  if [ "$f" = wav ]; then
    parec -d "$source" --rate=44100 --channels=2 --format=s16le --file-format=wav "$home/parec.wav" &
    pp=$!; pids+=("$pp"); args+=("parec=$pp")
  fi
  sleep 10   # start-up, the first file and the other tools settle
  declare -A cpu=() wake=()
  while read -r name c w r; do
    row "$f" "$name" "$c" "$w" "$r"
    cpu[$name]=$c; wake[$name]=$w
  done < <(measure "$seconds" "${args[@]}")
  ratios="korvanel/ffmpeg CPU $(awk -v a="${cpu[korvanel]}" -v b="${cpu[ffmpeg]}" 'BEGIN { printf "%.2f", a / b }')"
  if [ "$f" = wav ]; then
    ratios+=", korvanel/parec CPU $(awk -v a="${cpu[korvanel]}" -v b="${cpu[parec]}" 'BEGIN { printf "%.2f", a / b }')"
    ratios+=", korvanel/parec wake-ups $(awk -v a="${wake[korvanel]}" -v b="${wake[parec]}" 'BEGIN { printf "%.2f", a / b }')"
  fi
  echo "$f    ratios: $ratios"
  echo "$f    file: $(find "$home/Audio" -type f ! -name '*_Test.*' -printf '%f %s bytes ' | head -c 200)"
  kill "${args[@]#*=}" 2>/dev/null || true
  for a in "${args[@]}"; do wait "${a#*=}" 2>/dev/null || true; done
done

# Active and waiting: an advanced programme without any slot today. With Xvfb and xdotool the
# program runs on a virtual X display, first with its windows shown, then with them unmapped as a
# window manager does when it minimises them; without them, offscreen and shown only.
home="$work/waiting"
write_ini "$home" 1 2
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  display=50
  while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$korvanel" --home "$home" -autostart >"$home/stdout.log" 2>&1 &
  kp=$!; pids+=("$kp")
  sleep 10
  read -r _ c w r < <(measure "$seconds" "korvanel=$kp")
  row waiting shown "$c" "$w" "$r"
  for window in $(DISPLAY=":$display" xdotool search --name '^Korvanel'); do
    DISPLAY=":$display" xdotool windowunmap "$window"
  done
  sleep 3
  read -r _ c w r < <(measure "$seconds" "korvanel=$kp")
  row waiting hidden "$c" "$w" "$r"
else
  kp=$(start_program "$home"); pids+=("$kp")
  sleep 10
  read -r _ c w r < <(measure "$seconds" "korvanel=$kp")
  row waiting shown "$c" "$w" "$r"
fi
kill "$kp" 2>/dev/null || true
wait "$kp" 2>/dev/null || true

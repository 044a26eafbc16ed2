#!/usr/bin/env bash
# Cost of the whole program while it records, side by side with the tools a station could use
# instead: the release program (offscreen, main window shown, level meter and chart on) records a
# 1 kHz tone from a private PulseAudio null sink while ffmpeg (-f pulse) and parec record the same
# source over the same seconds. Per format: CPU-seconds per audio hour (the CPU time of every
# thread, /proc/PID/task/*/schedstat, in ns; the clock ticks of utime + stime of /proc/PID/stat
# beside it), wake-ups per second (context switches of every thread, /proc/PID/task/*/status,
# voluntary and nonvoluntary apart, thread by thread between the two readings) and resident
# memory; then the ratios. Last, the program active and waiting (nothing programmed) with its
# window shown, then hidden (needs Xvfb and xdotool).
# For WAV, the program's threads one by one, then the program recording with its windows hidden
# (on Xvfb, unmapped as a window manager does when it minimises them) beside parec alone, then the
# program and parec each alone on the source: the server hands every reader of a source the blocks
# of the reader that asked for the shortest, so side by side ffmpeg's 50 ms blocks set everybody's
# wake-ups.
#   bench/program/program_cost.sh [--tremolo] [--input server|default|pulse] <path to korvanel>
#                                 [seconds per format] [formats...]
# Formats: wav mp3 ogg flac (default: all four). --tremolo: the tone swells and fades (0.7 Hz, 90 %
# deep), so the meter and the chart move at every reading as they do with programme audio.
# --input (or KORVANEL_BENCH_INPUT): the program's input. "server": the sound server's own source
# "Monitor of Null Output", captured through libpulse; "default" (the default, as before): ALSA's
# default device, which is the pulse plugin on that server; "pulse": ALSA's pulse device. The tools
# beside it always read the server's source.
set -euo pipefail

tremolo=()
input=${KORVANEL_BENCH_INPUT:-default}
while [ $# -gt 0 ]; do
  case $1 in
  --tremolo) tremolo=(tremolo 0.7 90); shift ;;
  --input) input=${2:?--input needs server, default or pulse}; shift 2 ;;
  --input=*) input=${1#--input=}; shift ;;
  *) break ;;
  esac
done
case $input in server | default | pulse) ;; *) echo "unknown input: $input (server, default or pulse)" >&2; exit 2 ;; esac
korvanel=$(realpath "$1")
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : $# ))
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(wav mp3 ogg flac)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/korvanel-program-bench.XXXXXX)
# shellcheck source=bench/program/bench_session.sh
source "$here/bench_session.sh"

# The tone: 1 kHz at -6 dBFS on both channels, for longer than the whole run.
sox -q -n -t raw -r 44100 -c 2 -b 16 -e signed-integer - synth 36000 sine 1000 vol 0.5 "${tremolo[@]}" 2>/dev/null \
  | pacat --playback --raw --rate=44100 --channels=2 --format=s16le >/dev/null 2>&1 &
pids+=($!)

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
$(input_ini)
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

row() { awk -v f="$1" -v n="$2" -v c="$3" -v w="$4" -v v="$5" -v r="$6" -v t="${7:-}" \
  'BEGIN { printf "%-6s %-9s %7s CPU-s/audio-h (ticks %5s) %7s wake-ups/s (%5.1f voluntary, %5.1f nonvoluntary) %6s MB\n",
           f, n, c, t, w, v, w - v, r }'; }

start_parec() {   # file; parec with its defaults but the file's format; prints the pid
  parec -d "$source" --rate=44100 --channels=2 --format=s16le --file-format=wav "$1" &
  echo $!
}

echo "input: $input; format tool CPU-s per audio hour, wake-ups per second, resident memory ($seconds s each, side by side)"
for f in "${formats[@]}"; do
  home="$work/$f"
  write_ini "$home" "$(format_index "$f")" 0
  kp=$(start_program "$home"); pids+=("$kp")
  # shellcheck disable=SC2046
  (cd "$home" && exec ffmpeg -nostdin -loglevel error -y -f pulse -i "$source" $(ffmpeg_codec "$f")) &
  fp=$!; pids+=("$fp")
  args=("korvanel=$kp" "ffmpeg=$fp")
  if [ "$f" = wav ]; then
    pp=$(start_parec "$home/parec.wav"); pids+=("$pp"); args+=("parec=$pp")
  fi
  sleep 10   # start-up, the first file and the other tools settle
  echo "$f    korvanel's input: $(input_used "$home")"
  declare -A cpu=() wake=()
  while read -r name c w v r t; do
    row "$f" "$name" "$c" "$w" "$v" "$r" "$t"
    cpu[$name]=$c; wake[$name]=$w
  done < <(measure "$seconds" "${args[@]}")
  ratios="korvanel/ffmpeg CPU $(awk -v a="${cpu[korvanel]}" -v b="${cpu[ffmpeg]}" 'BEGIN { printf "%.2f", a / b }')"
  if [ "$f" = wav ]; then
    ratios+=", korvanel/parec CPU $(awk -v a="${cpu[korvanel]}" -v b="${cpu[parec]}" 'BEGIN { printf "%.2f", a / b }')"
    ratios+=", korvanel/parec wake-ups $(awk -v a="${wake[korvanel]}" -v b="${wake[parec]}" 'BEGIN { printf "%.2f", a / b }')"
  fi
  echo "$f    ratios: $ratios"
  echo "$f    file: $(find "$home/Audio" -type f ! -name '*_Test.*' -printf '%f %s bytes ' | head -c 200)"
  if [ "$f" = wav ]; then
    echo "wav   korvanel's threads, still side by side:"
    per_thread "$seconds" "$kp"
  fi
  kill "${args[@]#*=}" 2>/dev/null || true
  for a in "${args[@]}"; do wait "${a#*=}" 2>/dev/null || true; done
done

if printf '%s\n' "${formats[@]}" | grep -qx wav; then
  # Recording WAV with the windows hidden (nothing shows the levels, nobody listens), beside parec
  # with its defaults and nothing else on the source.
  hidden_cpu=""
  if have_x; then
    start_x 1024x768
    home="$work/hidden"
    write_ini "$home" 0 0
    kp=$(start_program_x "$home"); pids+=("$kp")
    sleep 10
    echo "hidden korvanel's input: $(input_used "$home")"
    hide_windows
    pp=$(start_parec "$home/parec.wav"); pids+=("$pp")
    sleep 5
    declare -A cpu=() wake=()
    while read -r name c w v r t; do
      row hidden "$name" "$c" "$w" "$v" "$r" "$t"
      cpu[$name]=$c
    done < <(measure "$seconds" "korvanel=$kp" "parec=$pp")
    hidden_cpu=${cpu[korvanel]}
    echo "hidden ratios: korvanel/parec CPU $(awk -v a="${cpu[korvanel]}" -v b="${cpu[parec]}" 'BEGIN { printf "%.2f", a / b }') (side by side)"
    echo "hidden korvanel's threads, windows hidden, parec beside:"
    per_thread "$seconds" "$kp"
    kill "$kp" "$pp"; wait "$kp" "$pp" 2>/dev/null || true
  fi

  # Each alone on the source: the program (window shown), then parec.
  home="$work/alone"
  write_ini "$home" 0 0
  kp=$(start_program "$home"); pids+=("$kp")
  sleep 10
  read -r _ c w v r t < <(measure "$seconds" "korvanel=$kp")
  row alone korvanel "$c" "$w" "$v" "$r" "$t"
  per_thread "$seconds" "$kp"
  kill "$kp"; wait "$kp" 2>/dev/null || true
  pp=$(start_parec "$home/parec.wav"); pids+=("$pp")
  sleep 5
  read -r _ c w v r t < <(measure "$seconds" "parec=$pp")
  row alone parec "$c" "$w" "$v" "$r" "$t"
  kill "$pp"; wait "$pp" 2>/dev/null || true
  if [ -n "$hidden_cpu" ]; then
    echo "hidden ratios: korvanel hidden / parec alone CPU $(awk -v a="$hidden_cpu" -v b="$c" 'BEGIN { printf "%.2f", a / b }')"
  fi
fi

# Active and waiting: an advanced programme without any slot today. With Xvfb and xdotool the
# program runs on a virtual X display, first with its windows shown, then with them unmapped as a
# window manager does when it minimises them; without them, offscreen and shown only.
home="$work/waiting"
write_ini "$home" 1 2
if have_x; then
  start_x 1024x768
  kp=$(start_program_x "$home"); pids+=("$kp")
  sleep 10
  read -r _ c w v r t < <(measure "$seconds" "korvanel=$kp")
  row waiting shown "$c" "$w" "$v" "$r" "$t"
  hide_windows
  sleep 3
  read -r _ c w v r t < <(measure "$seconds" "korvanel=$kp")
  row waiting hidden "$c" "$w" "$v" "$r" "$t"
else
  kp=$(start_program "$home"); pids+=("$kp")
  sleep 10
  read -r _ c w v r t < <(measure "$seconds" "korvanel=$kp")
  row waiting shown "$c" "$w" "$v" "$r" "$t"
fi
kill "$kp" 2>/dev/null || true
wait "$kp" 2>/dev/null || true

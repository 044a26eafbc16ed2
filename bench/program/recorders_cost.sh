#!/usr/bin/env bash
# Cost of the whole program with one recorder, then with four: the release program, its main window
# shown on a virtual X display (Xvfb, 1280x1024, xcb), records MP3 at 128 Kbps (the format's first
# parameter set) from the private sound server, each recorder from its own source (the server's
# null sink and three more, a different tone on each), captured through libpulse. Per case, over
# `seconds` after a settling time: the whole program's CPU-seconds per hour of recording (every
# thread's schedstat, ns; the clock ticks of /proc/PID/stat beside it) and per recorder, wake-ups
# per second (voluntary apart), resident memory sampled through the run (start, middle, end and
# the slope of a least-squares line), the journal's overrun lines, and each recorder's file. Last,
# the four recorders' cost over one recorder's. The machine's load (uptime) before and after each.
#   bench/program/recorders_cost.sh [--tremolo] [--threads] <path to korvanel> [seconds per case (600)]
# --tremolo: the tones swell and fade (0.7 Hz, 90 % deep), so the meters and charts move at every
# reading as they do with programme audio. --threads: then the program's threads one by one, over
# as many seconds again (threads of one name summed). KORVANEL_BENCH_DISPLAY: the X display number to use.
set -euo pipefail

tremolo=""
threads=0
while [ $# -gt 0 ]; do
  case $1 in
  --tremolo) tremolo=tremolo; shift ;;
  --threads) threads=1; shift ;;
  *) break ;;
  esac
done
have_cmd() { command -v "$1" >/dev/null; }
for c in Xvfb xdotool sox pacat pactl; do have_cmd "$c" || { echo "needs $c" >&2; exit 2; }; done
korvanel=$(realpath "${1:?usage: $0 [--tremolo] <path to korvanel> [seconds per case]}")
seconds=${2:-600}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/korvanel-recorders-bench.XXXXXX)
# shellcheck source=bench/program/bench_session.sh
source "$here/bench_session.sh"
# shellcheck source=bench/program/recorders_setup.sh
source "$here/recorders_setup.sh"

mp3=1   # the format's index in the program's list
add_sources 4
feed_tones $tremolo
start_x 1280x1024

# Resident memory every `step` seconds into a file of "seconds-since-start MB" lines, until killed.
sample_rss() {   # pid, step, file
  local t0
  t0=$(date +%s.%N)
  while kill -0 "$1" 2>/dev/null; do
    awk -v a="$t0" -v b="$(date +%s.%N)" -v r="$(rss_mb "$1")" 'BEGIN { printf "%.1f %s\n", b - a, r }' >>"$3"
    sleep "$2"
  done
}
# "start middle end slope-in-MB-per-hour" of a file of sample_rss lines.
rss_summary() {   # file
  awk '{ t[NR] = $1; r[NR] = $2; st += $1; sr += $2; stt += $1 * $1; str += $1 * $2 }
       END { m = int((NR + 1) / 2); d = NR * stt - st * st
             printf "%s %s %s %.2f\n", r[1], r[m], r[NR], (d > 0 ? 3600 * (NR * str - st * sr) / d : 0) }' "$1"
}
# The strongest frequency of a file's last whole seconds (decoded by ffmpeg), to tell its tone.
tone_of() {   # file
  ffmpeg -nostdin -loglevel error -sseof -4 -i "$1" -t 2 -ac 1 -f s16le -ar 44100 - 2>/dev/null \
    | sox -t raw -r 44100 -c 1 -b 16 -e signed-integer - -n stat 2>&1 | awk '/Rough/ {printf "%.0f Hz", $3}'
}
# The journal's lines of lost audio: the engine's overrun warning and any "... perdus".
overrun_lines() {   # home
  cat "$1"/Log/*.rtf 2>/dev/null | grep -c -e 'bordement' -e 'perdus' || true
}

declare -A cpu=()
for count in 1 4; do
  home="$work/rec$count"
  mkdir -p "$home"
  write_recorders_ini "$home" "$count" "$mp3"
  echo "== $count recorder(s); load before: $(uptime | sed 's/.*load/load/')"
  kp=$(start_program_x "$home"); pids+=("$kp")
  sleep 10   # start-up, the first files and the sound server settle
  shown=$(DISPLAY=":$display" xdotool search --onlyvisible --name '^Korvanel' 2>/dev/null | wc -l)
  echo "   windows shown: $shown; inputs taken (journal):"
  sed -n 's/.*\(Interface audio = [^\\}]*\).*/\1/p' "$home"/Log/*.rtf 2>/dev/null | sort -u | sed 's/^/     /'
  step=$(( seconds >= 300 ? 10 : (seconds >= 30 ? seconds / 30 : 1) ))
  sample_rss "$kp" "$step" "$home/rss" &
  sampler=$!; pids+=("$sampler")
  read -r _ c w v _ t < <(measure "$seconds" "korvanel=$kp")
  kill "$sampler" 2>/dev/null || true; wait "$sampler" 2>/dev/null || true
  read -r r0 rm r1 slope < <(rss_summary "$home/rss")
  cpu[$count]=$c
  awk -v n="$count" -v c="$c" -v t="$t" -v w="$w" -v v="$v" 'BEGIN {
    printf "   %d recorder(s): %s CPU-s per hour of recording (ticks %s), %.2f per recorder; %s wake-ups/s (%s voluntary)\n",
           n, c, t, c / n, w, v }'
  echo "   resident memory (MB, every $step s): start $r0, middle $rm, end $r1; slope $slope MB per hour"
  echo "   overrun lines in the journal: $(overrun_lines "$home")"
  for ((k = 1; k <= count; k++)); do
    while read -r f; do
      echo "     recorder $k (tone ${tone_hz[k - 1]} Hz): $(basename "$f") $(stat -c %s "$f") bytes, strongest $(tone_of "$f")"
    done < <(find "$home/Audio$k" -type f ! -name '*_Test.*' | sort)
  done
  if [ "$threads" = 1 ]; then
    echo "   threads, over $seconds s more:"
    per_thread "$seconds" "$kp"
  fi
  kill "$kp"; wait "$kp" 2>/dev/null || true
  echo "   load after: $(uptime | sed 's/.*load/load/')"
done
awk -v a="${cpu[4]}" -v b="${cpu[1]}" 'BEGIN { printf "4 recorders / 1 recorder CPU: %.2f (target <= 4.2)\n", a / b }'

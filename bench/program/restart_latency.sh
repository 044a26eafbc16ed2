#!/usr/bin/env bash
# Restart after a crash with the recorder active (the power-cut case): the settings file says the
# last run did not close and the recorder was active. Measures, run after run, the time from the
# start of the release program (offscreen, window shown) to the first sample of the recording on
# disk (the WAV file grows past its header), recording from a private PulseAudio null sink.
#   bench/program/restart_latency.sh [--input server|default|pulse] <path to korvanel> [runs]
# --input (or KORVANEL_BENCH_INPUT): the program's input. "server": the sound server's own source
# "Monitor of Null Output", captured through libpulse; "default" (the default, as before): ALSA's
# default device, which is the pulse plugin on that server; "pulse": ALSA's pulse device.
set -euo pipefail

input=${KORVANEL_BENCH_INPUT:-default}
while [ $# -gt 0 ]; do
  case $1 in
  --input) input=${2:?--input needs server, default or pulse}; shift 2 ;;
  --input=*) input=${1#--input=}; shift ;;
  *) break ;;
  esac
done
case $input in server | default | pulse) ;; *) echo "unknown input: $input (server, default or pulse)" >&2; exit 2 ;; esac
korvanel=$(realpath "$1")
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/korvanel-restart-bench.XXXXXX)
"$here/../../scripts/pulse-env" start "$work/pulse"
# shellcheck disable=SC1091
source "$work/pulse/env"
# shellcheck source=bench/program/input_ini.sh
source "$here/input_ini.sh"
pid=""
# A 1 kHz tone fed with a short latency, as a sound card delivers its periods: the null sink then
# renders every few tens of milliseconds instead of in the seconds-long blocks of an idle feeder.
sox -q -n -t raw -r 44100 -c 2 -b 16 -e signed-integer - synth 36000 sine 1000 vol 0.5 2>/dev/null \
  | pacat --playback --raw --rate=44100 --channels=2 --format=s16le --latency-msec=50 >/dev/null 2>&1 &
feeder=$!
sleep 1
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  kill "$feeder" 2>/dev/null || true
  "$here/../../scripts/pulse-env" stop "$work/pulse"
  rm -rf "$work"
}
trap cleanup EXIT

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
header_bytes=44   # a 16-bit PCM WAV header as libsndfile writes it

for run in $(seq "$runs"); do
  home="$work/run$run"
  mkdir -p "$home/Audio"
  cat > "$home/Korvanel.ini" <<INI
[System]
FirstUse=0
ClosedOK=0
AppStartDoStartRec=1
[Rec1]
ActiveOnAppStart=1
$(input_ini)
ProgType=0
OutputFormat=0
DirDest=$home/Audio
INI
  t0=$(now_ms)
  QT_QPA_PLATFORM=offscreen "$korvanel" --home "$home" >"$home/stdout.log" 2>&1 &
  pid=$!
  first=""
  while [ -z "$first" ] && [ $(( $(now_ms) - t0 )) -lt 20000 ]; do
    for f in "$home"/Audio/*.wav; do
      case $f in *_Test.wav | *"*"*) continue ;; esac
      if [ "$(stat -c %s "$f" 2>/dev/null || echo 0)" -gt "$header_bytes" ]; then first=$(now_ms); fi
    done
    sleep 0.005
  done
  used=$(sed -n 's/.*Interface audio = \([^\\}]*\).*/\1/p' "$home"/Log/*.rtf 2>/dev/null | tail -n 1)
  if [ -n "$first" ]; then
    echo "run $run: first sample on disk $(( first - t0 )) ms after the start (input: $used)"
  else
    echo "run $run: no sample on disk within 20 s"
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
done

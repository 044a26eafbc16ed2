# shellcheck shell=bash
# Several recorders for the program benches: one private sound-server source per recorder (the
# server's own null sink, then up to three more), a tone on each, and a settings file that makes
# one recorder per source. Sourced after scripts/pulse-env's env and input_ini.sh; the caller's
# array $pids collects the feeders for its clean-up.

recorder_names=("Studio A" "Studio B" "Secours" "Studio C")
tone_hz=(1000 440 660 880)   # a different tone per source, so each file can be told by its own
recorder_sources=()

# Sources 1..count: "korvanel_null" is the one scripts/pulse-env made; the others are new null
# sinks, korvanel_null2 ..., whose monitors show as "Monitor of Null_Output_<n>".
add_sources() {   # count
  recorder_sources=(korvanel_null.monitor)
  local n
  for ((n = 2; n <= $1; n++)); do
    pactl load-module module-null-sink "sink_name=korvanel_null$n" rate=44100 channels=2 \
      "sink_properties=device.description=Null_Output_$n" >/dev/null
    recorder_sources+=("korvanel_null$n.monitor")
  done
}

# A tone at -6 dBFS on both channels of each source's sink, for longer than any run; with
# "tremolo" it swells and fades (0.7 Hz, 90 % deep) so the meters and charts move at every reading.
feed_tones() {   # [tremolo]
  local i sink
  local -a shape=()
  [ "${1:-}" = tremolo ] && shape=(tremolo 0.7 90)
  for i in "${!recorder_sources[@]}"; do
    sink=${recorder_sources[i]%.monitor}
    sox -q -n -t raw -r 44100 -c 2 -b 16 -e signed-integer - synth 36000 sine "${tone_hz[i]}" vol 0.5 \
      "${shape[@]}" 2>/dev/null \
      | pacat -d "$sink" --playback --raw --rate=44100 --channels=2 --format=s16le >/dev/null 2>&1 &
    pids+=($!)
  done
}

# A settings file for `count` recorders, recorder k on source k, each recording every hour in
# `format` (the index in the program's list, its first parameter set) into its own folder, its
# level chart on, and active at start with -autostart.
write_recorders_ini() {   # home, count, format index
  local home=$1 count=$2 format=$3 k source
  {
    printf '[System]\nFirstUse=0\nAppStartDoWriteTest=0\nRecorderCount=%s\n' "$count"
    for ((k = 1; k <= count; k++)); do
      mkdir -p "$home/Audio$k"
      # shellcheck disable=SC2034  # read by input_ini
      source=${recorder_sources[k - 1]}
      printf '[Rec%s]\nName=%s\nActiveOnAppStart=1\n' "$k" "${recorder_names[k - 1]}"
      input=server input_ini
      printf 'ProgType=0\nOutputFormat=%s\nVuGraphEnabled=1\nDirDest=%s\n' "$format" "$home/Audio$k"
    done
  } >"$home/Korvanel.ini"
}

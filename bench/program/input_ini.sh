# The program's input for the benches, chosen by $input (server, default or pulse).
source=korvanel_null.monitor
# The program's input as the settings file names it: the shown name and the key it is found by.
input_ini() {
  case $input in
  server)
    local shown
    shown=$(pactl list sources | awk -v s="$source" '$1 == "Name:" {n = $2} n == s && $1 == "Description:" {sub(/^[ \t]*Description: /, ""); print; exit}')
    printf 'AudioInputDevice=%s\nAudioInputDeviceKey=pulse-source:%s\n' "$shown" "$source" ;;
  default) printf 'AudioInputDevice=Playback/recording through the PulseAudio sound server\nAudioInputDeviceKey=default\n' ;;
  pulse) printf 'AudioInputDevice=PulseAudio Sound Server\nAudioInputDeviceKey=pulse\n' ;;
  esac
}

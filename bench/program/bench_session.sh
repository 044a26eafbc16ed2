# shellcheck shell=bash
# What every program bench starts with, sourced once $here (this folder) and $work (a scratch
# folder made for the run) are set: the list $pids of what to stop at the end, a private sound
# server, and the settings and process helpers. On exit the listed processes and the server are
# stopped and $work is removed.
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  "$here/../../scripts/pulse-env" stop "$work/pulse"
  rm -rf "$work"
}
trap cleanup EXIT
"$here/../../scripts/pulse-env" start "$work/pulse"
# shellcheck disable=SC1091
source "$work/pulse/env"
# shellcheck source=bench/program/input_ini.sh
source "$here/input_ini.sh"
# shellcheck source=bench/program/process_counts.sh
source "$here/process_counts.sh"

# shellcheck shell=bash disable=SC2154
# What the program benches read of a running process, and the virtual X display they show the
# program's windows on. Sourced; the caller sets $korvanel, $work (a scratch folder) and the array
# $pids (what its clean-up stops) before using them.

# The input the program says it took, from its journal.
input_used() {   # home
  sed -n 's/.*Interface audio = \([^\\}]*\).*/\1/p' "$1"/Log/*.rtf 2>/dev/null | tail -n 1
}

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Per live thread: "tid cpu-ns voluntary nonvoluntary" (a voluntary switch is a sleep, then a
# wake-up), sorted by tid for join.
thread_snapshot() {   # pid
  for t in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${t##*/}" "$(cut -d' ' -f1 "$t/schedstat")" \
      "$(awk '/^voluntary_ctxt/ {v = $2} /^nonvoluntary_ctxt/ {n = $2} END {print v, n}' "$t/status")"
  done 2>/dev/null | LC_ALL=C sort
}
# What the threads did between two snapshots: "cpu-ns switches voluntary". Each thread counts from
# the first snapshot, or from 0 when it started since; a thread that ended in between drops out
# (summing whole-process totals instead would subtract all it had done before, which made Qt's pooled
# threads, ending 30 s after start-up, hide several wake-ups a second).
thread_delta() {   # snapshot before, snapshot after
  LC_ALL=C join -a 2 -e 0 -o 0,1.2,1.3,1.4,2.2,2.3,2.4 "$1" "$2" |
    awk '{c += $5 - $2; v += $6 - $3; n += $7 - $4} END {printf "%.0f %d %d\n", c, v + n, v}'
}
thread_counts() {   # per thread: "name cpu-ns voluntary nonvoluntary", threads of a name summed
  for t in /proc/"$1"/task/*; do
    printf '%s %s %s %s\n' "$(tr ' ' _ <"$t/comm")" "$(cut -d' ' -f1 "$t/schedstat")" \
      "$(awk '/^voluntary_ctxt/ {print $2}' "$t/status")" "$(awk '/^nonvoluntary_ctxt/ {print $2}' "$t/status")"
  done 2>/dev/null | awk '{c[$1] += $2; v[$1] += $3; n[$1] += $4} END {for (k in c) print k, c[k], v[k], n[k]}' | sort
}
# The program's threads over `seconds`: CPU-s per audio hour, voluntary and nonvoluntary switches.
per_thread() {   # seconds, pid
  local t0 t1
  t0=$(date +%s.%N); thread_counts "$2" >"$work/threads0"
  sleep "$1"
  t1=$(date +%s.%N); thread_counts "$2" >"$work/threads1"
  join "$work/threads0" "$work/threads1" | awk -v a="$t0" -v b="$t1" '{
    d = b - a; printf "      thread %-16s %6.1f CPU-s/audio-h %6.1f voluntary/s %6.1f nonvoluntary/s\n",
      $1, 3600 * ($5 - $2) / 1e9 / d, ($6 - $3) / d, ($7 - $4) / d }'
}
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# Measures the given pids over `seconds`; prints per pid "name cpu-s/audio-h switches/s voluntary/s
# rss cpu-s/audio-h-from-ticks": the first CPU figure and the switches from the threads' schedstat
# (ns) and status, thread by thread, the last from the process's clock ticks (which also count
# threads that ended, at 1/CLK_TCK s a tick).
measure() {   # seconds, name=pid...
  local t0 t1 i
  local -a names ps c0 c1
  local ns s v
  for arg in "${@:2}"; do names+=("${arg%%=*}"); ps+=("${arg#*=}"); done
  t0=$(date +%s.%N)
  for i in "${!ps[@]}"; do
    c0[i]=$(cpu_ticks "${ps[i]}"); thread_snapshot "${ps[i]}" >"$work/snapshot0.$i"
  done
  sleep "$1"
  t1=$(date +%s.%N)
  for i in "${!ps[@]}"; do
    c1[i]=$(cpu_ticks "${ps[i]}"); thread_snapshot "${ps[i]}" >"$work/snapshot1.$i"
  done
  for i in "${!ps[@]}"; do
    read -r ns s v < <(thread_delta "$work/snapshot0.$i" "$work/snapshot1.$i")
    awk -v n="${names[i]}" -v c="$((c1[i] - c0[i]))" -v hz="$ticks" -v a="$t0" -v b="$t1" -v ns="$ns" \
        -v s="$s" -v v="$v" -v r="$(rss_mb "${ps[i]}")" \
        'BEGIN { d = b - a; printf "%s %.2f %.1f %.1f %s %.1f\n", n, 3600 * ns / 1e9 / d, s / d, v / d, r, 3600 * c / hz / d }'
  done
}

# A virtual X display, started on first use: the first free number from 50, or
# $KORVANEL_BENCH_DISPLAY; the screen 1024x768 unless start_x is given another size.
display=""
have_x() { command -v Xvfb >/dev/null && command -v xdotool >/dev/null; }
start_x() {   # [screen size, e.g. 1280x1024]
  [ -z "$display" ] || return 0
  display=${KORVANEL_BENCH_DISPLAY:-50}
  if [ -z "${KORVANEL_BENCH_DISPLAY:-}" ]; then
    while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
  fi
  Xvfb ":$display" -screen 0 "${1:-1024x768}x24" >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}
start_program_x() {   # home; prints the pid
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$korvanel" --home "$1" -autostart >"$1/stdout.log" 2>&1 &
  echo $!
}
hide_windows() {   # unmaps the program's windows, as a window manager does when it minimises them
  for window in $(DISPLAY=":$display" xdotool search --name '^Korvanel'); do
    DISPLAY=":$display" xdotool windowunmap "$window"
  done
}

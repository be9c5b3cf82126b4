# Helpers of the HTTP load scripts (sourced by http_bench and http_handover):
# they use $work, $build, $seconds, $threads, $connections, the pin command
# in pin and the list engine_pids of the caller.

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# rate ARGS...: "<requests/s> <p99 latency in ms> <p50 latency in ms>" of one wrk run.
rate() {
  wrk --latency -t"$threads" -c"$connections" -d"${seconds}s" "$@" | awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /Requests\/sec/ { r = $2 }
    $1 == "50%" { m = ms($2) }
    $1 == "99%" { p = ms($2) }
    END { printf "%.0f %.2f %.2f\n", r, p, m }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# CPU time of processes in clock ticks (user and system, all threads).
cpu_ticks() {
  local pid total=0
  for pid in "$@"; do
    total=$(( total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0) ))
  done
  echo "$total"
}
# cpu_rate "PIDS" ARGS...: rate's three figures for the load ARGS, the CPU
# time in microseconds per request that the processes PIDS spent under it,
# steadier than the rates on a shared machine, and the processors they kept
# busy on average (CPU seconds per second).
cpu_rate() {
  local pids="$1" before after r p m t0 t1
  shift
  # shellcheck disable=SC2086  # the list is split into its ids
  before="$(cpu_ticks $pids)" t0="$(date +%s%N)"
  read -r r p m <<<"$(rate "$@")"
  # shellcheck disable=SC2086
  after="$(cpu_ticks $pids)" t1="$(date +%s%N)"
  echo "$r $p $m $(awk -v t=$(( after - before )) -v hz="$(getconf CLK_TCK)" -v n="$r" -v s="$seconds" \
    -v w=$(( t1 - t0 )) 'BEGIN { x = (n > 0) ? t * 1e6 / hz / (n * s) : 0; printf "%.0f %.1f", x, t / hz / (w / 1e9) }')"
}
# start_numbered DIR N [NAME=value...]: engine N of DIR/gx.conf in DIR/eN (its
# log DIR/eN/engine.log, with the environment given), until it listens: engine
# 0 its front door (0x80400014), the others for the engines' connections
# (0x80400020); sets started_pid.
start_numbered() {
  local dir="$1" n="$2" record=0x80400020
  shift 2
  [ "$n" = 0 ] && record=0x80400014
  (cd "$dir/e$n" && GX_CONF="$dir/gx.conf" exec "${pin[@]}" env "$@" "$build/bin/gxengine" -cset CCS0 -eng "$n" >"$dir/e$n/console.txt" 2>&1) &
  started_pid=$!
  engine_pids+=("$started_pid")
  for _ in $(seq 300); do
    grep -q "$record" "$dir/e$n/engine.log" 2>/dev/null && break
    sleep 0.1
  done
}
# front_door DIR WHAT: the URL of the front door of DIR's engine 0 in
# front_url, or the engines' records and the end of the bench.
front_door() {
  local port
  port="$(sed -n 's/.*0x80400014.* port \([0-9]*\).*/\1/p' "$1/e0/engine.log" 2>/dev/null | head -1 || true)"
  [ -n "$port" ] || { echo "http_bench: the $2 engines did not start" >&2; cat "$1"/e*/console.txt "$1"/e*/engine.log >&2; exit 1; }
  front_url="http://127.0.0.1:$port"
}

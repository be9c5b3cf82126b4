# What the scenarios share: the run directory, a user's script started in
# the background as a terminal would run it (a process group of its own, so
# that "Ctrl-C" is SIGINT to the group), waits on the lines the programs
# print, and requests with their checks. Sourced by each scenario.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"
: "${GX_BUILD:?GX_BUILD names the build directory whose programs the scenario runs}"
GX_BUILD="$(cd "$GX_BUILD" && pwd)"
export GX_BUILD
work="$(mktemp -d "${TMPDIR:-/tmp}/gxscenario-XXXXXX")"
failures=0
user_pid=""

# Ends the user's script and everything it started, however the scenario
# ends: Ctrl-C first, as the user would, then SIGKILL to the group.
finish_scenario() {
  if [ -n "$user_pid" ] && kill -0 "$user_pid" 2>/dev/null; then
    kill -INT -- "-$user_pid" 2>/dev/null || true
    for _ in $(seq 1 150); do kill -0 "$user_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$user_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish_scenario EXIT

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A base port with `count` ports after it free for TCP and UDP on loopback,
# above the kernel's ephemeral range and below the tests' own (so neither
# outgoing connections nor the other tests take them meanwhile).
free_ports() {
  python3 - "$1" <<'PY'
import random, socket, sys
count = int(sys.argv[1])
low, high = (int(x) for x in open("/proc/sys/net/ipv4/ip_local_port_range").read().split())
first, last = (high + 1, 65535 - count) if high < 64000 else (10000, 20000)
for _ in range(200):
    base = random.randrange(first, last)
    ok = True
    for port in range(base, base + count + 1):
        for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
            s = socket.socket(socket.AF_INET, kind)
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                ok = False
            finally:
                s.close()
    if ok:
        print(base)
        sys.exit(0)
sys.exit("no free ports")
PY
}

# Starts a user's command (a script of scripts/) in the background, its
# output in $work/user.log. Should the scenario die before its own end
# (a ctest timeout's SIGKILL), a guard outside its process tree does what
# finish_scenario would: Ctrl-C to the script, SIGKILL after 15 s, an
# immediate stop of a PostgreSQL cluster left in the run directory, and
# the directory's removal.
start_user() {
  set -m
  "$@" >"$work/user.log" 2>&1 &
  user_pid=$!
  set +m
  local scenario=$$
  (setsid bash -c '
    while kill -0 "$1" 2>/dev/null; do sleep 1; done
    kill -0 "$2" 2>/dev/null && kill -INT -- "-$2" 2>/dev/null
    for _ in $(seq 1 150); do kill -0 "$2" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$2" 2>/dev/null
    for f in "$3"/tmp/*/data/postmaster.pid; do
      pid=$(head -n 1 "$f" 2>/dev/null) || continue
      [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = postgres ] && kill -QUIT "$pid"
    done
    sleep 2
    rm -rf "$3"' guard "$scenario" "$user_pid" "$work" </dev/null >/dev/null 2>&1 &)
}

# Waits until the user's output holds the line (a grep pattern) or the
# script ends; a loaded machine may need the whole deadline.
await_output() {
  local pattern="$1" seconds="$2" what="$3"
  local end=$((SECONDS + seconds))
  while ((SECONDS < end)); do
    grep -q -- "$pattern" "$work/user.log" && return 0
    kill -0 "$user_pid" 2>/dev/null || break
    sleep 0.2
  done
  grep -q -- "$pattern" "$work/user.log" && return 0
  echo "FAILED: waited ${seconds} s for $what (\"$pattern\" in the output); the output:" >&2
  cat "$work/user.log" >&2
  exit 1
}

# Waits until `command...` succeeds; false after `seconds`.
await_true() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds))
  while ((SECONDS < end)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  "$@" >/dev/null 2>&1
}

# GET of `url`: the status in $status, the body in $work/body.
get() {
  status=$(curl -s -m 60 -o "$work/body" -w '%{http_code}' "$1") || status=000
}

# GET of `url`, which must answer `want` with every text that follows in
# its body.
expect_page() {
  local url="$1" want="$2"
  shift 2
  get "$url"
  if [ "$status" != "$want" ]; then
    fail "$url answered $status, not $want: $(head -c 2000 "$work/body")"
    return
  fi
  local text
  for text in "$@"; do
    grep -qF -- "$text" "$work/body" || fail "$url: no \"$text\" in $(head -c 2000 "$work/body")"
  done
}

# Ctrl-C, as the user ends the script: SIGINT to its process group; the
# script must end within `seconds` and leave none of its programs running.
interrupt_user() {
  local seconds="$1"
  kill -INT -- "-$user_pid"
  local end=$((SECONDS + seconds))
  while ((SECONDS < end)) && kill -0 "$user_pid" 2>/dev/null; do sleep 0.2; done
  if kill -0 "$user_pid" 2>/dev/null; then
    fail "the script did not end within ${seconds} s of Ctrl-C"
    return
  fi
  wait "$user_pid" 2>/dev/null || true
  # Zombies left for the reaper are gone already.
  local left
  left=$(ps -e -o pid=,pgid=,stat=,args= | awk -v group="$user_pid" '$2 == group && $3 !~ /^Z/')
  [ -z "$left" ] || fail "programs of the script still run after it ended: $left"
  user_pid=""
}

end_scenario() {
  if ((failures > 0)); then
    echo "$failures check(s) failed; the script's output:" >&2
    cat "$work/user.log" >&2
    exit 1
  fi
  echo "passed"
}

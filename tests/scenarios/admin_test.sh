#!/usr/bin/env bash
# The README's administration walk-through ("Run the administration
# server"): scripts/admin runs tas over the demo's engines and an snmpd of
# its own; tasctl logs in and lists the engines, engine 1 killed with
# kill -9 is started again by tas, tasctl stats totals the requests,
# snmpwalk shows the engine table; Ctrl-C stops tas, the engines and snmpd.
source "$(dirname "$0")/scenario_lib.sh"

port=$(free_ports 6)
admin_port=$((port + 3)) snmp_port=$((port + 4))
start_user env GX_DEMO_PORT="$port" scripts/admin
await_output 'Ctrl-C stops it' 240 "scripts/admin to start tas"
export TASCTL_PASSWORD
TASCTL_PASSWORD=$(sed -n 's/.*user admin, password \([^ ]*\)$/\1/p' "$work/user.log" | head -n 1)
run=$(sed -n 's/.*their output in \(.*\)\/logs\.$/\1/p' "$work/user.log" | head -n 1)
[ -n "$TASCTL_PASSWORD" ] && [ -n "$run" ] || fail "scripts/admin printed no password or run directory"
tasctl() { "$GX_BUILD/bin/tasctl" -s "localhost:$admin_port" "$@"; }
site="http://127.0.0.1:$port"

# The engines of this run: gxengine processes on its configuration.
run_engine() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "GX_CONF=$run/gx.conf" || continue
    if [ -z "${1:-}" ] || tr '\0' ' ' <"$p/cmdline" 2>/dev/null | grep -qF -- "-cset CCS0 -eng $1 "; then
      echo "${p#/proc/}"
    fi
  done
}
engine1_serves() {
  get "$site/Orders"
  [ "$status" = 200 ] && grep -qF "Rendered by engine 1" "$work/body"
}

await_true 120 tasctl login || fail "tasctl login: $(tasctl login 2>&1)"
engines_listed() { [ "$(tasctl engines "127.0.0.1:$((port + 1))" 2>&1)" = "$(printf '%s\n' "$@")" ]; }
want=("0 executive $((port + 1))" "1 cpp $((port + 2))" "2 java $((port + 4))")
await_true 120 engines_listed "${want[@]}" ||
  fail "tasctl engines listed: $(tasctl engines "127.0.0.1:$((port + 1))" 2>&1)"
await_true 180 engine1_serves || fail "engine 1 did not render /Orders within 180 s (the last answer: $status)"

# kill -9 of engine 1: tas starts it again after EngineRestartDelayMs (30 s).
old=$(run_engine 1)
if [ -z "$old" ]; then
  fail "no engine 1 of this run found to kill"
else
  kill -9 $old
  restarted() { local now; now=$(run_engine 1); [ -n "$now" ] && [ "$now" != "$old" ]; }
  await_true 180 restarted || fail "tas did not start engine 1 again within 180 s of kill -9"
  await_true 120 engine1_serves || fail "the restarted engine 1 did not render /Orders within 120 s"
  engines_listed "${want[@]}" || fail "after the restart tasctl engines listed: $(tasctl engines "127.0.0.1:$((port + 1))" 2>&1)"
fi

stats=$(tasctl stats "127.0.0.1:$((port + 1))" 11 all 20 2>&1) || fail "tasctl stats failed: $stats"
[ -n "$stats" ] || fail "tasctl stats printed nothing"

# The tool's state in the scenario's directory, none in $HOME.
walk() {
  SNMP_PERSISTENT_DIR="$work/snmp" SNMPCONFPATH="$work/snmp" snmpwalk -v2c -c public -m BAS-ADMIN-MIB -M "+$root/core/admin_server/snmp" "127.0.0.1:$snmp_port" \
    BAS-ADMIN-MIB::engineTable 2>&1
}
table_shows_engines() {
  walk >"$work/walk" || return 1
  local name
  for name in txs tcs tjs; do grep -q "basEngName\..* = STRING: \"$name\"" "$work/walk" || return 1; done
}
await_true 120 table_shows_engines || fail "snmpwalk of the engine table: $(cat "$work/walk")"

interrupt_user 90
left=$(run_engine)
[ -z "$left" ] || fail "engines of the run still run after Ctrl-C: $left"
end_scenario

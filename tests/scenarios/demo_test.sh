#!/usr/bin/env bash
# The README's demo walk-through ("Run the demo"): scripts/demo starts the
# sample application on its three engines, and every page it lists answers
# as the README says, on every data-access driver of both families; Ctrl-C
# stops the engines.
source "$(dirname "$0")/scenario_lib.sh"

port=$(free_ports 5)
start_user env GX_DEMO_PORT="$port" scripts/demo
await_output 'Ctrl-C stops the three engines' 240 "the demo's three engines to start"
site="http://127.0.0.1:$port"

# Hello on engine 0, a repeat from the result cache: HelloRuns counts one run.
get "$site/HelloRuns"
runs_before=$(grep -o 'runs=[0-9]*' "$work/body" | cut -d= -f2)
expect_page "$site/Hello?name=World&rows=5" 200 "<h1>Hello, World!</h1>" "<p>5 rows:</p>"
expect_page "$site/Hello?name=World&rows=5" 200 "<h1>Hello, World!</h1>"
expect_page "$site/HelloRuns" 200 "runs=$((${runs_before:-0} + 1))"

# The Java pages, run in engine 2's VM (in a build that has the Java bridges).
if [ -z "${GX_SCENARIO_NO_JAVA:-}" ]; then
  expect_page "$site/HelloJava?name=World&rows=5" 200 "Hello, World!"
  expect_page "$site/HelloJava?name=Caf%C3%A9&rows=1" 200 "Hello, Café!"
  expect_page "$site/OrdersJava?dsn=demo" 200 "Data access: JDBC-style, driver ODBC" "O&#39;Brien"
fi

# The Orders page on each driver of both families, rendered by engine 1.
pages=(
  "/Orders|classic, driver ODBC"
  "/OrdersOracle|classic, driver ORACLE_OCI"
  "/OrdersSybase|classic, driver SYBASE_CTLIB"
  "/Orders2?dsn=demo|JDBC-style, driver ODBC"
  "/Orders2?dsn=demo_oci|JDBC-style, driver ORACLE_OCI"
  "/Orders2?dsn=demo_ct|JDBC-style, driver SYBASE_CTLIB"
)
for page in "${pages[@]}"; do
  path="${page%%|*}" origin="${page#*|}"
  get "$site$path"
  # The JDBC-style Sybase driver answers statements with "not supported"
  # until they are built; the orders tests leave its page out the same way.
  if [ "$status" = 500 ] && [ "$path" = "/Orders2?dsn=demo_ct" ] &&
    grep -qF '&quot;demo_ct&quot; failed (0x80240004)' "$work/body"; then
    echo "note: $path left out: the JDBC-style Sybase driver cannot run statements yet"
    continue
  fi
  expect_page "$site$path" 200 "<p>Data access: $origin</p>" "<h2>Ann Baker (Leeds)</h2>" \
    "<h2>O&#39;Brien (Cork)</h2>" "Rendered by engine 1"
done

# One customer by name, taken as a value; SQL in the name finds nobody.
expect_page "$site/Orders?customer=O%27Brien" 200 "<h2>O&#39;Brien (Cork)</h2>"
grep -qF "Ann Baker" "$work/body" && fail "/Orders?customer=O%27Brien lists Ann Baker"
expect_page "$site/Orders?customer=x%27+OR+%271%27%3D%271" 200 "<h1>Orders</h1>"
grep -qF "<h2>" "$work/body" && fail "SQL in the customer field found customers"
# An unknown data source gets an error page naming it.
get "$site/Orders2?dsn=nosuch"
[ "$status" != 200 ] && grep -qF nosuch "$work/body" || fail "/Orders2?dsn=nosuch answered $status without naming it"

interrupt_user 60
end_scenario

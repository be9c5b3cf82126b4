#!/usr/bin/env bash
# The README's Ledger walk-through ("Run the ledger"): scripts/ledger starts
# its PostgreSQL cluster and the engine; a transfer moves the amount in one
# transaction, an amount above the balance is rolled back with the
# database's SQLSTATE; Ctrl-C stops the engine and the cluster, and the
# cluster's directory goes.
source "$(dirname "$0")/scenario_lib.sh"

port=$(free_ports 2)
# The script's temporary directory in the scenario's, reachable for the
# user postgres that runs the cluster when the scenario runs as root.
chmod 711 "$work"
mkdir -m 711 "$work/tmp"
start_user env GX_LEDGER_PORT="$port" TMPDIR="$work/tmp" scripts/ledger
await_output 'Ctrl-C stops the engine and the database' 240 "the ledger's cluster and engine to start"
site="http://127.0.0.1:$port"

# examples/data/ledger.sql: Alice 100.00, Bob 50.00, O'Brien 75.00.
row() { echo "<tr><td>$1</td><td>$2</td></tr>"; }
expect_page "$site/Ledger" 200 '<p class="product">PostgreSQL ' '<li class="table">accounts</li>' \
  '<li class="column">balance numeric(12)</li>' "$(row Alice 100.00)" "$(row Bob 50.00)" "$(row 'O&#39;Brien' 75.00)"
expect_page "$site/Ledger?from=Alice&to=Bob&amount=25" 200 "Moved 25.00 from Alice to Bob" \
  "$(row Alice 75.00)" "$(row Bob 75.00)"
# More than Bob has: the table's check trips, the page shows the rollback
# with the database's SQLSTATE, and the balances stay.
expect_page "$site/Ledger?from=Bob&to=Alice&amount=500" 200 "Rolled back: 23514" \
  "$(row Alice 75.00)" "$(row Bob 75.00)"
expect_page "$site/Ledger" 200 "$(row Alice 75.00)" "$(row Bob 75.00)" "$(row 'O&#39;Brien' 75.00)"

interrupt_user 90
ls -d "$work"/tmp/gxledger-* >/dev/null 2>&1 && fail "the cluster's directory stayed: $(ls -d "$work"/tmp/gxledger-*)"
end_scenario

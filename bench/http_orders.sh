# The Orders rows of bench/http_bench, sourced by it after the hello page's
# rates: it uses its work directory, build, nginx (port $nport), rate, cpu_rate,
# ratio, free_port, start_numbered, front_door and engine_pids (which cleans
# up after it).
#   - cache hit: one URL, answered by engine 0's result cache;
#   - miss: the same page under a URL the cache never keeps, so every request
#     is rendered on engine 1 (ID 3000) and handed on by engine 0's unit binder;
#   - the same miss rendered on engine 0 alone (without the unit binder),
#     which shows what the hand-on costs;
#   - the same miss as /OrdersOracle, through the Oracle driver on libgxoci
#     over a copy of the same database, and as /OrdersSybase, through the
#     Sybase driver on libgxct over another copy;
#   - the same three misses through the JDBC-style family, /Orders2?dsn=demo,
#     demo_oci and demo_ct (the same bytes but the "Data access:" line), each
#     beside the classic page of its source (a source whose JDBC-style driver
#     cannot run the page yet is reported, not measured);
#   - nginx serving the hit's bytes as a static file;
# each with the CPU time per request of the processes that served it (both
# engines, engine 0 alone, nginx's workers), steadier than the rates on a
# shared machine.
. "$root/bench/orders_engines.sh"
start_orders pair "" pair
orders_page "engine 1 (ID 3000)" "$hit_page"
cp "$work/orders_page.html" "$work/nginx/html/orders.html"
chmod a+r "$work/nginx/html/orders.html"
orders_page "engine 1 (ID 3000)" "$miss_page"
cmp -s "$work/orders_page.html" "$work/nginx/html/orders.html" ||
  { echo "http_bench: $hit_page and $miss_page differ" >&2; exit 1; }
read -r ohit ohit99 ohit50 ohitcpu _ <<<"$(cpu_rate "${orders_pids[*]}" "$orders$hit_page")"
read -r omiss omiss99 omiss50 omisscpu _ <<<"$(cpu_rate "${orders_pids[*]}" "$orders$miss_page")"
# The same page through the Oracle driver: the same rows, its own heading.
orders_page "engine 1 (ID 3000)" /OrdersOracle
orders_page "engine 1 (ID 3000)" /OrdersSybase
read -r ooci ooci99 ooci50 oocicpu _ <<<"$(cpu_rate "${orders_pids[*]}" "$orders/OrdersOracle")"
orders_page "engine 1 (ID 3000)" /OrdersSybase
read -r osyb osyb99 osyb50 osybcpu _ <<<"$(cpu_rate "${orders_pids[*]}" "$orders/OrdersSybase")"
# The JDBC-style pages, each beside the classic page of its source.
o2_rows=()
for source in demo:/Orders demo_oci:/OrdersOracle demo_ct:/OrdersSybase; do
  dsn="${source%%:*}" classic="${source#*:}"
  if [ "$(curl -s -o "$work/orders2_page.html" -w '%{http_code}' "$orders/Orders2?dsn=$dsn")" != 200 ]; then
    o2_rows+=("$(printf '%-40s not measured: the page fails (%s)' "Orders2?dsn=$dsn" \
      "$(grep -o '<p>.*</p>' "$work/orders2_page.html" 2>/dev/null | head -n 1 | sed 's/<[^>]*>//g')")")
    continue
  fi
  curl -sf "$orders$classic" >"$work/orders_classic.html"
  cmp -s <(grep -v '^<p>Data access: ' "$work/orders2_page.html") <(grep -v '^<p>Data access: ' "$work/orders_classic.html") ||
    { echo "http_bench: /Orders2?dsn=$dsn and $classic differ beyond their Data access line" >&2; exit 1; }
  read -r c2 c2_99 c2_50 c2cpu _ <<<"$(cpu_rate "${orders_pids[*]}" "$orders$classic")"
  read -r j2 j2_99 j2_50 j2cpu _ <<<"$(cpu_rate "${orders_pids[*]}" "$orders/Orders2?dsn=$dsn")"
  o2_rows+=("$(printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req' "$classic, miss (classic)" \
    "$c2" "$c2_50" "$c2_99" "$c2cpu")")
  o2_rows+=("$(printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req' "Orders2?dsn=$dsn, miss (JDBC-style)" \
    "$j2" "$j2_50" "$j2_99" "$j2cpu")")
  o2_rows+=("$(printf '%-40s %sx the classic page'"'"'s rate, %sx its CPU a request (target >= 0.8x)' \
    "Orders2 ratio, $dsn" "$(ratio "$j2" "$c2")" "$(ratio "$c2cpu" "$j2cpu")")")
done
# One connection: a request's own time, without others to overlap with; and
# eight, between that and the full load: the CPU a page costs as connections
# are added shows what they contend for.
read -r omiss1 omiss1_99 omiss1_50 omiss1cpu _ <<<"$(threads=1 connections=1 cpu_rate "${orders_pids[*]}" "$orders$miss_page")"
read -r omiss8 omiss8_99 omiss8_50 omiss8cpu _ <<<"$(threads=4 connections=8 cpu_rate "${orders_pids[*]}" "$orders$miss_page")"
stop_orders
start_orders alone "14"
orders_page "engine 0 (ID 0)" "$miss_page"
read -r oalone oalone99 oalone50 oalonecpu _ <<<"$(cpu_rate "${orders_pids[*]}" "$orders$miss_page")"
read -r oalone1 oalone1_99 oalone1_50 oalone1cpu _ <<<"$(threads=1 connections=1 cpu_rate "${orders_pids[*]}" "$orders$miss_page")"
read -r oalone8 oalone8_99 oalone8_50 oalone8cpu _ <<<"$(threads=4 connections=8 cpu_rate "${orders_pids[*]}" "$orders$miss_page")"
stop_orders
# The page's SQL straight through SQLite (bench/orders_sql_bench.cpp): one
# thread, 8 and the load's connections, each with its own connection, every
# query prepared from its text as the page's query sends them; and on one
# thread with the two statements prepared once.
read -r _ osql1 _ osql1cpu <<<"$("$build/bin/orders_sql_bench" "$orders_dir/orders.db" 1 "$seconds" fresh)"
read -r _ osql8 _ osql8cpu <<<"$("$build/bin/orders_sql_bench" "$orders_dir/orders.db" 8 "$seconds" fresh)"
read -r _ osqln _ osqlncpu <<<"$("$build/bin/orders_sql_bench" "$orders_dir/orders.db" "$connections" "$seconds" fresh)"
read -r _ osqlr _ osqlrcpu <<<"$("$build/bin/orders_sql_bench" "$orders_dir/orders.db" 1 "$seconds" reused)"
read -r ongx ongx99 ongx50 ongxcpu _ <<<"$(cpu_rate "$(pgrep -P "$nginx_pid" | tr '\n' ' ')" "http://127.0.0.1:$nport/orders.html")"
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req\n' "Orders, cache hit (engine 0's cache)" \
  "$ohit" "$ohit50" "$ohit99" "$ohitcpu"
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req\n' "Orders, miss: on engine 1 via engine 0" \
  "$omiss" "$omiss50" "$omiss99" "$omisscpu"
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req\n' "OrdersOracle, miss: on engine 1 via 0" \
  "$ooci" "$ooci50" "$ooci99" "$oocicpu"
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req\n' "OrdersSybase, miss: on engine 1 via 0" \
  "$osyb" "$osyb50" "$osyb99" "$osybcpu"
printf '%s\n' "${o2_rows[@]}"
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req\n' "Orders, miss: on engine 0 alone" \
  "$oalone" "$oalone50" "$oalone99" "$oalonecpu"
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req\n' "nginx, the Orders bytes as a static file" \
  "$ongx" "$ongx50" "$ongx99" "$ongxcpu"
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms\n' "Orders, miss via engine 0, 1 connection" "$omiss1" "$omiss1_50" "$omiss1_99"
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms\n' "Orders, miss on engine 0 alone, 1 conn." "$oalone1" "$oalone1_50" "$oalone1_99"
printf '%-40s hit %sx of nginx (CPU %sx); handed on %sx of engine 0 alone (p50 %sx, p99 %sx, CPU %sx); 1 connection: %sx (p50 %sx)\n' \
  "Orders ratios" "$(ratio "$ohit" "$ongx")" "$(ratio "$ohitcpu" "$ongxcpu")" "$(ratio "$omiss" "$oalone")" \
  "$(ratio "$omiss50" "$oalone50")" "$(ratio "$omiss99" "$oalone99")" "$(ratio "$omisscpu" "$oalonecpu")" \
  "$(ratio "$omiss1" "$oalone1")" "$(ratio "$omiss1_50" "$oalone1_50")"
printf '%-40s %sx of the /Orders miss (p50 %sx, CPU %sx)\n' "OrdersOracle ratio" "$(ratio "$ooci" "$omiss")" \
  "$(ratio "$ooci50" "$omiss50")" "$(ratio "$oocicpu" "$omisscpu")"
printf '%-40s %sx of the /Orders miss (p50 %sx, CPU %sx)\n' "OrdersSybase ratio" "$(ratio "$osyb" "$omiss")" \
  "$(ratio "$osyb50" "$omiss50")" "$(ratio "$osybcpu" "$omisscpu")"
# The database page: CPU a page at 1, 8 and the load's connections, the miss
# handed on by engine 0 (both engines' CPU), on engine 0 alone, and the same
# SQL straight through SQLite at as many threads.
printf '%-40s %7s / %7s / %7s us a page at 1 / 8 / %s connections (%sx from 1 to %s)\n' \
  "Orders miss via engine 0, CPU" "$omiss1cpu" "$omiss8cpu" "$omisscpu" "$connections" \
  "$(ratio "$omisscpu" "$omiss1cpu")" "$connections"
printf '%-40s %7s / %7s / %7s us a page (%sx from 1 to %s)\n' "Orders miss on engine 0 alone, CPU" \
  "$oalone1cpu" "$oalone8cpu" "$oalonecpu" "$(ratio "$oalonecpu" "$oalone1cpu")" "$connections"
printf '%-40s %7s / %7s / %7s us a page, %s / %s / %s pages/s; statements reused, 1 thread: %s us\n' \
  "The page's SQL through SQLite alone" "$osql1cpu" "$osql8cpu" "$osqlncpu" "$osql1" "$osql8" "$osqln" "$osqlrcpu"
printf '%-40s engine 0 alone %sx the SQL alone at 1 connection, handed on %sx; at %s: %sx, %sx\n' \
  "Orders CPU against its SQL" "$(ratio "$oalone1cpu" "$osql1cpu")" "$(ratio "$omiss1cpu" "$osql1cpu")" \
  "$connections" "$(ratio "$oalonecpu" "$osqlncpu")" "$(ratio "$omisscpu" "$osqlncpu")"

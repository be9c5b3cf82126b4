# The Orders engines of the HTTP load scripts (sourced by http_orders.sh and
# http_handover after http_kit.sh): the demo database and its copies for
# the Oracle and Sybase drivers in $work/orders, start_orders and stop_orders
# for engine 0 (and engine 1) on the example's configuration, and orders_page,
# which checks which engine rendered a page.
orders_dir="$work/orders" orders_pids=()
mkdir -p "$orders_dir"
sqlite3 "$orders_dir/orders.db" <"$root/examples/data/orders.sql"
printf '[SQLite3]\nDriver = %s\n' "$(ls /usr/lib/*/odbc/libsqlite3odbc.so | head -n 1)" >"$orders_dir/odbcinst.ini"
printf '[demo]\nDriver = SQLite3\nDatabase = %s\nNoCreat = 1\n' "$orders_dir/orders.db" >"$orders_dir/odbc.ini"
# The Oracle copy (data source demo_oci): alias "orders", user demo.
sqlite3 "$orders_dir/orders_oci.db" <"$root/examples/data/orders.sql"
echo demo | "$build/bin/gxoci-user" "$orders_dir/orders_oci.db" demo
printf 'orders = %s\n' "$orders_dir/orders_oci.db" >"$orders_dir/oci_aliases.conf"
# The Sybase copy (data source demo_ct): server "demo", login demo.
mkdir -p "$orders_dir/ct"
sqlite3 "$orders_dir/ct/orders.db" <"$root/examples/data/orders.sql"
echo demo | "$build/bin/gxct-login" "$orders_dir/ct" demo - orders
printf 'demo = %s\ndefault = demo\n' "$orders_dir/ct" >"$orders_dir/ct_servers.conf"

# start_orders NAME DROP [PAIR]: engine 0 (and with PAIR engine 1) in
# $orders_dir/NAME, leaving out the entries DROP (an ERE of positions: "14" is
# the unit binder) of engine 0's module list; sets orders (engine 0's URL).
start_orders() {
  local dir="$orders_dir/$1" p0 p1 port="" n
  p0="$(free_port)" p1="$(free_port)"
  mkdir -p "$dir/e0" "$dir/e1"
  awk -v dir="$dir" -v tmpl="$root/examples/templates" -v queries="$root/examples/queries" \
      -v p0="$p0" -v p1="$p1" -v drop="$2" '
    /^\[/ { section = $0 }
    section ~ /\\CCS0\]$/ && instance == "" { instance = substr(section, 2, length(section) - 2) }
    section ~ /CCS0\\HTTP\]$/ && /^Port / { $0 = "Port = 0" }
    section ~ /\\ENG\\0\]$/ && /^Port / { $0 = "Port = " p0 }
    section ~ /\\ENG\\1\]$/ && /^Port / { $0 = "Port = " p1 }
    section ~ /CCS0\\ENGINE\]$/ && /^LogFile / { $0 = "LogFile = \"" dir "/e0/engine.log\"" }
    section ~ /\\TEMPLATE\]$/ && /^PATH / { $0 = "PATH = \"" tmpl "\"" }
    section ~ /\\QUERY\]$/ && /^PATH / { $0 = "PATH = \"" queries "\"" }
    section ~ /\\ENG\\0\\MODULES\]$/ && drop != "" && $0 ~ ("^(" drop ") = ") { next }
    { print }
    END { print "[" instance "\\ENG\\1\\ENGINE]"; print "LogFile = \"" dir "/e1/engine.log\"" }' \
    "$root/examples/gx.conf" >"$dir/gx.conf"
  for n in ${3:+1} 0; do
    start_numbered "$dir" "$n" ODBCSYSINI="$orders_dir" ODBCINI="$orders_dir/odbc.ini" \
      GXOCI_CONFIG="$orders_dir/oci_aliases.conf" GXCT_CONFIG="$orders_dir/ct_servers.conf"
    orders_pids+=("$started_pid")
  done
  front_door "$dir" Orders
  orders="$front_url"
}
stop_orders() {
  local pid
  for pid in "${orders_pids[@]}"; do kill -0 "$pid" 2>/dev/null && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  orders_pids=()
  return 0
}

# The whole list, once with an empty "customer" (the result cache keeps it:
# every criterion has a value) and once without the field (never kept, so
# every request runs the AppLogic): the same bytes.
hit_page="/Orders?customer=" miss_page="/Orders"
# orders_page EXPECTED URL: the page, which must name the engine that rendered it.
orders_page() {
  curl -sf "$orders$2" >"$work/orders_page.html" && grep -q "$1" "$work/orders_page.html" ||
    { echo "http_bench: $2 was not rendered by $1" >&2; cat "$work/orders_page.html" >&2; exit 1; }
}

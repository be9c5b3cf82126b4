# The HelloJava rows of bench/http_bench, sourced by it after the Orders rows:
# it uses its work directory, build, and engine_pids (which cleans up after
# it) and bench/http_kit.sh's functions.
# The example's three engines, Hello moved to Type 3000 so that both pages
# take the same way: engine 0's front door and unit binder hand the native
# Hello to engine 1 (the C++ engine, ID 3000) and HelloJava to engine 2 (the
# Java engine, ID 1000), which render the same template with the same cells
# and rows. A new name each request, so that every request runs the page;
# the same wrk threads and connections for both, in one run, with the CPU
# time a request of the three engines. The JDBC-style Orders page from Java
# beside the same page from C++ is jbapplogic_bench's (its part "pages").
java_dir="$work/hellojava" java_pids=()
mkdir -p "$java_dir/e0" "$java_dir/e1" "$java_dir/e2"
example_engines_conf "$java_dir" 3000
for n in 2 1 0; do
  start_numbered "$java_dir" "$n"
  java_pids+=("$started_pid")
done
front_door "$java_dir" HelloJava
jengine="$front_url"
# Both pages once: the same bytes but for the run's number.
curl -sf "$jengine/Hello?name=World&rows=5" | sed 's/run [0-9]* of/run N of/' >"$work/hello_native.html"
curl -sf "$jengine/HelloJava?name=World&rows=5" | sed 's/run [0-9]* of/run N of/' >"$work/hello_java.html"
cmp -s "$work/hello_native.html" "$work/hello_java.html" ||
  { echo "http_bench: Hello and HelloJava differ" >&2; diff "$work/hello_native.html" "$work/hello_java.html" >&2; exit 1; }
grep -q "libjvm.so" "/proc/${java_pids[0]}/maps" && ! grep -q "libjvm.so" "/proc/${java_pids[1]}/maps" ||
  { echo "http_bench: HelloJava did not run on the Java engine alone" >&2; exit 1; }
read -r jnat jnat99 jnat50 jnatcpu _ <<<"$(cpu_rate "${java_pids[*]}" -s "$root/bench/http_miss.lua" "$jengine/" -- cpp_ /Hello)"
read -r jjava jjava99 jjava50 jjavacpu _ <<<"$(cpu_rate "${java_pids[*]}" -s "$root/bench/http_miss.lua" "$jengine/" -- java_ /HelloJava)"
for pid in "${java_pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
java_pids=()
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req\n' "Hello, miss: C++ engine 1 via engine 0" \
  "$jnat" "$jnat50" "$jnat99" "$jnatcpu"
printf '%-40s %9s req/s  p50 %7s ms  p99 %7s ms  CPU %5s us/req\n' "HelloJava, miss: Java engine 2 via 0" \
  "$jjava" "$jjava50" "$jjava99" "$jjavacpu"
printf '%-40s %sx of the native Hello (p50 %sx, p99 %sx, CPU %sx)\n' "HelloJava ratio" "$(ratio "$jjava" "$jnat")" \
  "$(ratio "$jjava50" "$jnat50")" "$(ratio "$jjava99" "$jnat99")" "$(ratio "$jjavacpu" "$jnatcpu")"

#!/usr/bin/env bash
# The Java page walk-through (docs/java-applogics.md, which the README's
# demo points to): the guide's Greeting is compiled and archived with the
# guide's own commands, registered with its settings, and requested through
# the demo's front door, which hands it to the Java engine.
source "$(dirname "$0")/scenario_lib.sh"
guide="$root/docs/java-applogics.md"

# The guide's source files (each block that starts "// file: <path>") and
# its registration block, as the guide shows them.
mkdir -p "$work/app"
awk -v dir="$work/app" '
  /^```java$/ { inside = 1; file = ""; next }
  /^```$/ { inside = 0; if (file != "") close(file); file = ""; next }
  inside && file == "" && /^\/\/ file: / { file = dir "/" substr($0, 10); system("mkdir -p \"$(dirname \"" file "\")\"") }
  inside && file != "" { print > file }' "$guide"
grep -q 'class Greeting extends AppLogic' "$work/app/guide/Greeting.java" 2>/dev/null || {
  echo "FAILED: no guide/Greeting.java in $guide" >&2
  exit 1
}
awk '/^## Registering and deploying/ { section = 1 } section && /^```$/ { if (inside) exit; inside = 1; next }
     inside { print }' "$guide" >"$work/registration.conf"
grep -q 'JavaClass = "guide.Greeting"' "$work/registration.conf" || {
  echo "FAILED: no registration of guide.Greeting in $guide" >&2
  exit 1
}
sed -i "s|\"/srv/app/guide.jar\"|\"$work/app/guide.jar\"|" "$work/registration.conf"
grep -qF "$work/app/guide.jar" "$work/registration.conf" || {
  echo "FAILED: the guide's ClassPath is no longer \"/srv/app/guide.jar\"" >&2
  exit 1
}

# The guide's build commands, with the build tree's jars.
(
  cd "$work/app"
  jars="$GX_BUILD/share/gx/java"
  sed -n '/^## Building/,/^## Registering/p' "$guide" | awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0 } inside' |
    sed -e "s|^GX=.*$|GX=$root|" -e "s|^jars=.*share/gx/java$|jars=$jars|" >build.sh
  grep -qx "jars=$jars" build.sh || { echo "FAILED: the guide no longer sets jars= to the bridges' jars" >&2; exit 1; }
  grep -q '^javac ' build.sh || { echo "FAILED: no javac command in the guide" >&2; exit 1; }
  bash -e build.sh
) || { echo "FAILED: the guide's build commands failed" >&2; exit 1; }
[ -s "$work/app/guide.jar" ] || { echo "FAILED: the guide's commands made no guide.jar" >&2; exit 1; }

port=$(free_ports 5)
start_user env GX_DEMO_PORT="$port" GX_DEMO_EXTRA_CONF="$work/registration.conf" scripts/demo
await_output 'Ctrl-C stops the three engines' 240 "the demo's three engines to start"
site="http://127.0.0.1:$port"
expect_page "$site/Greeting?name=Ann&rows=3" 200 "<p>Hello, Ann!</p><p>rows: 3</p>"
expect_page "$site/Greeting?name=%3Cb%3E" 200 "<p>Hello, &lt;b>!</p><p>rows: none</p>"
# The demo's own Java page beside it.
expect_page "$site/HelloJava?name=World&rows=2" 200 "Hello, World!"
interrupt_user 60
end_scenario

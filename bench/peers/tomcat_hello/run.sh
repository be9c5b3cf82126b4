#!/usr/bin/env bash
# run.sh BASE [LAUNCHER...]: Tomcat in the foreground from the CATALINA_BASE
# that build.sh made, its VM started through the launcher (taskset -c ...,
# or nothing) with Debian's options; exec'd, so the caller's pid is the VM's.
set -euo pipefail
base="$1"
shift
home=/usr/share/tomcat10
exec "$@" java -Djava.awt.headless=true \
  -Djava.util.logging.config.file="$base/conf/logging.properties" \
  -Djava.util.logging.manager=org.apache.juli.ClassLoaderLogManager \
  -Dcatalina.home="$home" -Dcatalina.base="$base" -Djava.io.tmpdir="$base/temp" \
  -cp "$home/bin/bootstrap.jar:$home/bin/tomcat-juli.jar" \
  org.apache.catalina.startup.Bootstrap start >"$base/logs/console.txt" 2>&1

#!/usr/bin/env bash
# build.sh BASE PORT: a CATALINA_BASE in BASE for the Hello servlet on
# 127.0.0.1:PORT, the servlet compiled against Debian's tomcat10 (package
# tomcat10, OpenJDK 17). Start it with run.sh BASE.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
base="$1" port="$2"
home=/usr/share/tomcat10
[ -f "$home/bin/bootstrap.jar" ] || { echo "tomcat_hello: Tomcat 10 is missing (Debian package tomcat10)" >&2; exit 1; }
mkdir -p "$base/conf" "$base/logs" "$base/temp" "$base/work" "$base/webapps/ROOT/WEB-INF/classes"
sed "s/PORT/$port/" "$here/server.xml" >"$base/conf/server.xml"
# The container's defaults (MIME types, the default servlet) and its
# logging settings, as Debian ships them.
cp /etc/tomcat10/web.xml /etc/tomcat10/logging.properties /etc/tomcat10/catalina.properties "$base/conf/"
cp "$here/web.xml" "$base/webapps/ROOT/WEB-INF/web.xml"
javac -nowarn -d "$base/webapps/ROOT/WEB-INF/classes" -cp "$home/lib/servlet-api.jar" "$here/HelloServlet.java"

#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in service on loopback
# and the client signed in against it.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$root"

"$root/scripts/install-deps.sh"
build_tree "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ensure_display

ports=$(mktemp)
"$root/build/simcloud/simcloud" --port 0 --fixture default >"$ports" &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null || true; kill ${xvfb_pid:-} 2>/dev/null || true' EXIT
# A signal ends the script through its exit trap too.
trap 'exit 130' INT TERM HUP
for _ in $(seq 100); do
    [ -s "$ports" ] && break
    sleep 0.1
done
http_port=$(sed -n 's/.*"http":\([0-9]*\).*/\1/p' "$ports")
export CLOUD_API_BASE_URL="http://127.0.0.1:$http_port"
export TOKEN_SERVICE_BASE_URL="http://127.0.0.1:$http_port"
export STORAGE_UPLOAD_URL="http://127.0.0.1:$http_port/storage/upload"
export MAP_SERVICE_BASE_URL="http://127.0.0.1:$http_port"
# The default fixture's map key.
export MAP_API_KEY=map-demo-key
export ADB_TUTORIAL_URL="http://127.0.0.1:$http_port/static/adb-tutorial.html"
export OFFICIAL_SITE_URL="http://127.0.0.1:$http_port/"
echo "simcloud on $CLOUD_API_BASE_URL (login: demo / demo123)"

work="$root/build/run"
mkdir -p "$work"
cd "$work"
# With a token the client signs in from it and, as it does when started that
# way, keeps its window hidden until woken; a second start wakes it ("RAISE").
# RUN_LOGIN=1 shows the login page instead.
# The client is run, not exec'd, so that the exit trap stops simcloud.
if [ "${RUN_LOGIN:-0}" = 1 ]; then
    "$root/build/app/cloudrir" || true
    exit 0
fi
"$root/build/app/cloudrir" tok-demo-fixture &
client_pid=$!
sleep 3
"$root/build/app/cloudrir" || true
wait $client_pid

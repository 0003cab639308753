#!/usr/bin/env bash
# Seeds the demo (accounts and two exams) into a folder and starts zeltar-webapp on it in the
# background, on SQLite, for trying the client against a real server.
#
#   webapp/demo/serve-demo.sh PATH/TO/zeltar-webapp STATE_DIR [HOST:PORT]
#
# Prints the demo accounts, the server's address and its process id; the server's request log
# goes to STATE_DIR/server.log. Stop it with: kill "$(cat STATE_DIR/server.pid)"
set -euo pipefail
webapp=${1:?usage: serve-demo.sh ZELTAR_WEBAPP STATE_DIR [HOST:PORT]}
state=${2:?usage: serve-demo.sh ZELTAR_WEBAPP STATE_DIR [HOST:PORT]}
listen=${3:-127.0.0.1:8080}

mkdir -p "$state"
db="sqlite:$state/zeltar-webapp.db"
"$webapp" demo --db "$db" --data "$state/data"
"$webapp" serve --listen "$listen" --db "$db" --data "$state/data" >"$state/server.out" 2>"$state/server.log" &
echo $! >"$state/server.pid"

# The server prints its address once it listens.
for _ in $(seq 1 100); do
    if grep -q "serving" "$state/server.out" 2>/dev/null; then
        sed 's/^zeltar-webapp: //' "$state/server.out"
        echo "server pid $(cat "$state/server.pid"), log $state/server.log"
        exit 0
    fi
    if ! kill -0 "$(cat "$state/server.pid")" 2>/dev/null; then
        echo "zeltar-webapp did not start:" >&2
        cat "$state/server.log" >&2
        exit 1
    fi
    sleep 0.1
done
echo "zeltar-webapp did not report listening within 10 seconds" >&2
exit 1

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build, then under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
zeltar_install_packages "${ZELTAR_BUILD_PACKAGES[@]}" "${ZELTAR_TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# A PostgreSQL cluster for the server's tests: a throwaway role and database. The cluster is
# stopped again on exit when this script started it.
pg_started_here=""
pulse_started_here=""
zeltar_stop_services() {
    if [ -n "$pg_started_here" ]; then
        $pg_sudo pg_ctlcluster $pg_started_here stop || true
    fi
    if [ -n "$pulse_started_here" ]; then
        pulseaudio --kill 2>/dev/null || true
    fi
}
trap zeltar_stop_services EXIT

# A sound server with a null sink, so the audio tests really play (nothing is heard).
if command -v pulseaudio >/dev/null && ! pulseaudio --check 2>/dev/null; then
    if pulseaudio -D --exit-idle-time=-1 --disallow-exit -n \
        -L "module-null-sink sink_name=nullsink" -L module-native-protocol-unix 2>/dev/null; then
        pulse_started_here=1
    else
        echo "PulseAudio did not start: the audio playback tests will be skipped"
    fi
fi
pg_sudo=""
[ "$(id -u)" -ne 0 ] && pg_sudo="sudo"
pg_cluster=$(pg_lsclusters --no-header 2>/dev/null | awk 'NR == 1 { print $1 " " $2 }')
if [ -n "$pg_cluster" ]; then
    if ! pg_lsclusters --no-header | awk 'NR == 1 { exit $4 == "online" ? 0 : 1 }'; then
        $pg_sudo pg_ctlcluster $pg_cluster start
        pg_started_here="$pg_cluster"
    fi
    pg_port=$(pg_lsclusters --no-header | awk 'NR == 1 { print $3 }')
    pg_as_postgres() {
        if [ "$(id -u)" -eq 0 ]; then
            (cd / && su postgres -c "psql -v ON_ERROR_STOP=1 -q -p $pg_port")
        else
            (cd / && sudo -u postgres psql -v ON_ERROR_STOP=1 -q -p "$pg_port")
        fi
    }
    pg_as_postgres <<'SQL'
DO $$ BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zeltar_test') THEN
        CREATE ROLE zeltar_test LOGIN PASSWORD 'zeltar_test';
    END IF;
END $$;
SELECT 'CREATE DATABASE zeltar_test OWNER zeltar_test'
WHERE NOT EXISTS (SELECT FROM pg_database WHERE datname = 'zeltar_test')\gexec
SQL
    export ZELTAR_TEST_PG="postgresql://zeltar_test:zeltar_test@127.0.0.1:${pg_port}/zeltar_test"
else
    echo "PostgreSQL is not installed: the server's PostgreSQL tests will be skipped"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# The Debian packages: made, inspected, installed and started once.
scripts/check-packages.sh build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZELTAR_SANITIZE=ON -DZELTAR_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

#!/usr/bin/env bash
# Makes the Debian packages of a plain, built build folder, looks inside them, installs them and starts
# every program once.
#   scripts/check-packages.sh BUILD_DIR
# As root (CI on a fresh machine) the packages are installed with dpkg and their dependencies with
# apt-get, then purged again; otherwise they are unpacked into a temporary root. Exits non-zero on
# the first failure.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
    echo "usage: $0 BUILD_DIR (a configured build folder)" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
SERVER_PID=""
INSTALLED=0

step() { echo "== $*"; }
fail() {
    echo "check-packages: FAILED: $*" >&2
    exit 1
}
cleanup() {
    if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
        kill -TERM "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
    if [ "$INSTALLED" -eq 1 ]; then
        echo "== purging the installed packages"
        DEBIAN_FRONTEND=noninteractive dpkg --purge zeltar-exam zeltar-webapp >/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# Packages from a sanitized build would drag the sanitizer runtimes onto users' machines.
if grep -q '^ZELTAR_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt"; then
    fail "$BUILD is a sanitized build; package a plain one"
fi

# cpack takes the programs as built (the test run builds them); it does not build anything.
for program in src/zeltar-exam cli/zeltar-pack webapp/zeltar-webapp; do
    [ -x "$BUILD/$program" ] || fail "$BUILD/$program is not built; build zeltar-exam, zeltar-pack and zeltar-webapp first"
done

step "cpack -G DEB"
rm -f "$BUILD"/zeltar-exam_*.deb "$BUILD"/zeltar-webapp_*.deb
(cd "$BUILD" && cpack -G DEB) >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log" >&2; fail "cpack"; }
CLIENT_DEB=$(find "$BUILD" -maxdepth 1 -name 'zeltar-exam_*.deb' | head -1)
SERVER_DEB=$(find "$BUILD" -maxdepth 1 -name 'zeltar-webapp_*.deb' | head -1)
[ -n "$CLIENT_DEB" ] || fail "no zeltar-exam package was made"
[ -n "$SERVER_DEB" ] || fail "no zeltar-webapp package was made"
echo "   $CLIENT_DEB"
echo "   $SERVER_DEB"

# expect_in_package DEB PATH...: every path is in the package.
expect_in_package() {
    local deb=$1
    shift
    local contents
    contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
    local path
    for path in "$@"; do
        grep -qx "./$path" <<<"$contents" || fail "$(basename "$deb") lacks /$path"
        echo "   /$path"
    done
    if grep -Eq '/(Test[A-Za-z]*|bench[A-Za-z-]*|zeltar-demo-assets)$' <<<"$contents"; then
        fail "$(basename "$deb") carries a test or build tool"
    fi
}

step "contents of $(basename "$CLIENT_DEB")"
dpkg-deb --info "$CLIENT_DEB" >/dev/null || fail "dpkg-deb --info $CLIENT_DEB"
dpkg-deb --field "$CLIENT_DEB" | sed 's/^/   /'
expect_in_package "$CLIENT_DEB" usr/bin/zeltar-exam usr/bin/zeltar-pack \
    usr/share/applications/zeltar-exam.desktop usr/share/mime/packages/zeltar-exam.xml \
    usr/share/icons/hicolor/scalable/apps/zeltar-exam.svg

step "contents of $(basename "$SERVER_DEB")"
dpkg-deb --info "$SERVER_DEB" >/dev/null || fail "dpkg-deb --info $SERVER_DEB"
dpkg-deb --field "$SERVER_DEB" | sed 's/^/   /'
expect_in_package "$SERVER_DEB" usr/bin/zeltar-webapp lib/systemd/system/zeltar-webapp.service \
    etc/default/zeltar-webapp
for script in postinst prerm postrm conffiles; do
    dpkg-deb --info "$SERVER_DEB" "$script" >/dev/null 2>&1 || fail "zeltar-webapp has no $script"
done
echo "   postinst prerm postrm conffiles"

if [ "$(id -u)" -eq 0 ]; then
    step "installing both packages with dpkg and apt-get"
    INSTALLED=1
    DEBIAN_FRONTEND=noninteractive dpkg -i "$CLIENT_DEB" "$SERVER_DEB" >"$WORK/dpkg.log" 2>&1 || true
    DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq --no-install-recommends >"$WORK/apt.log" 2>&1 ||
        { cat "$WORK/dpkg.log" "$WORK/apt.log" >&2; fail "apt-get -f install"; }
    for package in zeltar-exam zeltar-webapp; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            { cat "$WORK/dpkg.log" "$WORK/apt.log" >&2; fail "$package is not installed"; }
    done
    ROOT=""
    getent passwd zeltar-webapp >/dev/null || fail "postinst made no zeltar-webapp user"
    [ "$(stat -c %U /var/lib/zeltar-webapp/data)" = zeltar-webapp ] ||
        fail "/var/lib/zeltar-webapp/data does not belong to zeltar-webapp"
    [ "$(stat -c %a /etc/default/zeltar-webapp)" = 600 ] || fail "/etc/default/zeltar-webapp is readable by others"
    echo "   installed; user zeltar-webapp and /var/lib/zeltar-webapp are in place"
else
    step "not root: unpacking both packages into a temporary root"
    ROOT="$WORK/root"
    mkdir -p "$ROOT"
    dpkg-deb -x "$CLIENT_DEB" "$ROOT"
    dpkg-deb -x "$SERVER_DEB" "$ROOT"
    echo "   $ROOT"
fi

for program in zeltar-exam zeltar-pack zeltar-webapp; do
    if ldd "$ROOT/usr/bin/$program" | grep -Eq 'lib(asan|ubsan)'; then
        fail "$program is linked with a sanitizer"
    fi
    if ldd "$ROOT/usr/bin/$program" | grep -q 'not found'; then
        ldd "$ROOT/usr/bin/$program" | grep 'not found' >&2
        fail "$program misses shared libraries"
    fi
done

step "validating the desktop entry, the MIME type and the unit"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$ROOT/usr/share/applications/zeltar-exam.desktop" || fail "desktop-file-validate"
    echo "   desktop-file-validate: ok"
else
    echo "   desktop-file-validate not installed: skipped"
fi
grep -q '^MimeType=application/x-zeltar-qtz;' "$ROOT/usr/share/applications/zeltar-exam.desktop" ||
    fail "the desktop entry does not open application/x-zeltar-qtz"
grep -q '^Exec=zeltar-exam %f$' "$ROOT/usr/share/applications/zeltar-exam.desktop" ||
    fail "the desktop entry does not pass the file with %f"
if command -v xmllint >/dev/null; then
    xmllint --noout "$ROOT/usr/share/mime/packages/zeltar-exam.xml" || fail "the MIME XML is not well formed"
    echo "   xmllint: ok"
fi
if command -v update-mime-database >/dev/null; then
    mkdir -p "$WORK/mime/packages"
    cp "$ROOT/usr/share/mime/packages/zeltar-exam.xml" "$WORK/mime/packages/"
    update-mime-database "$WORK/mime" >/dev/null 2>&1 || fail "update-mime-database refused the MIME XML"
    grep -q 'application/x-zeltar-qtz:\*\.qtz' "$WORK/mime/globs" || fail "no *.qtz glob after update-mime-database"
    echo "   update-mime-database: ok"
fi
if command -v systemd-analyze >/dev/null; then
    # The unit names /usr/bin/zeltar-webapp; unpacked elsewhere, a copy names the unpacked program.
    sed "s|/usr/bin/zeltar-webapp|$ROOT/usr/bin/zeltar-webapp|" "$ROOT/lib/systemd/system/zeltar-webapp.service" \
        >"$WORK/zeltar-webapp.service"
    systemd-analyze verify "$WORK/zeltar-webapp.service" || fail "systemd-analyze verify"
    echo "   systemd-analyze verify: ok"
else
    echo "   systemd-analyze not installed: skipped"
fi

# serve_once NAME COMMAND...: runs "COMMAND serve --listen 127.0.0.1:0", waits for its "serving"
# line, fetches two pages and stops it with SIGTERM, which must end it cleanly.
serve_once() {
    local name=$1
    shift
    "$@" serve --listen 127.0.0.1:0 >"$WORK/$name.out" 2>"$WORK/$name.err" &
    SERVER_PID=$!
    local port="" _
    for _ in $(seq 1 100); do
        port=$(sed -n 's|.*serving http://127\.0\.0\.1:\([0-9]*\)/webapp/.*|\1|p' "$WORK/$name.out")
        [ -n "$port" ] && break
        kill -0 "$SERVER_PID" 2>/dev/null || break
        sleep 0.2
    done
    [ -n "$port" ] || { cat "$WORK/$name.out" "$WORK/$name.err" >&2; fail "$name: the server did not say it was serving"; }
    echo "   $(head -1 "$WORK/$name.out")"
    local grades
    grades=$(curl -fsS --max-time 10 "http://127.0.0.1:$port/webapp/gradelist.php" | iconv -f CP949 -t UTF-8) ||
        fail "$name: GET gradelist.php"
    echo "   gradelist.php: $grades"
    grep -q '고3' <<<"$grades" || fail "$name: gradelist.php did not list the grades"
    curl -fsS --max-time 10 -o "$WORK/$name.html" "http://127.0.0.1:$port/Join/join2-2.php" ||
        fail "$name: GET the registration page"
    grep -qi '<html' "$WORK/$name.html" || fail "$name: the registration page is not HTML"
    echo "   /Join/join2-2.php: $(wc -c <"$WORK/$name.html") bytes of HTML"
    kill -TERM "$SERVER_PID"
    local status=0
    wait "$SERVER_PID" || status=$?
    SERVER_PID=""
    [ "$status" -eq 0 ] || fail "$name: the server ended with $status on SIGTERM"
    grep -q 'stopped' "$WORK/$name.out" || fail "$name: the server did not say it stopped"
    echo "   stopped cleanly on SIGTERM"
}

step "zeltar-webapp serve on a free port, with a database in a temporary folder"
serve_once server "$ROOT/usr/bin/zeltar-webapp" --db "sqlite:$WORK/server.db" --data "$WORK/server-data"

if [ "$ROOT" = "" ] && command -v setpriv >/dev/null; then
    step "zeltar-webapp as the service runs it: its user, its environment, its state folder"
    # The unit's defaults, then the settings file over them, as systemd reads them.
    service_env=()
    while IFS= read -r line; do service_env+=("$line"); done \
        < <(sed -n 's/^Environment=//p' /lib/systemd/system/zeltar-webapp.service)
    while IFS= read -r line; do service_env+=("$line"); done \
        < <(grep -E '^[A-Z_]+=' /etc/default/zeltar-webapp | sed -E 's/^([A-Z_]+)="(.*)"$/\1=\2/' || true)
    service_db=/var/lib/zeltar-webapp/zeltar-webapp.db
    [ -e "$service_db" ] && service_db_existed=1 || service_db_existed=0
    serve_once service setpriv --reuid=zeltar-webapp --regid=zeltar-webapp --init-groups \
        env --chdir=/var/lib/zeltar-webapp "${service_env[@]}" /usr/bin/zeltar-webapp
    [ -f "$service_db" ] || fail "the service user made no database in /var/lib/zeltar-webapp"
    [ "$(stat -c %U "$service_db")" = zeltar-webapp ] || fail "$service_db does not belong to zeltar-webapp"
    echo "   $service_db belongs to zeltar-webapp"
    # Leave no database behind that this check made.
    [ "$service_db_existed" -eq 1 ] || rm -f "$service_db" "$service_db-wal" "$service_db-shm"
fi

step "zeltar-pack --help"
"$ROOT/usr/bin/zeltar-pack" --help >"$WORK/pack.out" 2>&1 || { cat "$WORK/pack.out" >&2; fail "zeltar-pack --help"; }
grep -q 'zeltar-pack' "$WORK/pack.out" || fail "zeltar-pack --help printed no usage"
head -1 "$WORK/pack.out"

step "zeltar-exam --screenshots, headless"
mkdir -m 700 "$WORK/client-run"
# Port 9 (discard) has no exam server, so the client never reaches anything outside this machine.
env QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
    ZELTAR_HOME="$WORK/client-home" XDG_DATA_HOME="$WORK/client-xdg" XDG_RUNTIME_DIR="$WORK/client-run" \
    ZELTAR_SERVER_BASE="http://127.0.0.1:9/webapp/" \
    timeout 120 "$ROOT/usr/bin/zeltar-exam" --screenshots "$WORK/shots" >"$WORK/client.log" 2>&1 ||
    { cat "$WORK/client.log" >&2; fail "zeltar-exam --screenshots"; }
for shot in main-window.png login-window.png; do
    file "$WORK/shots/$shot" 2>/dev/null | grep -q 'PNG image' || fail "zeltar-exam saved no $shot"
    echo "   $shot: $(file -b "$WORK/shots/$shot")"
done

step "both packages are sound"

#!/bin/sh
# Rebuilds the package fixtures used by TestPackageArchive. The results are committed, so this only
# documents how they were made; rerunning it changes the encryption headers (Info-ZIP salts them).
#
#   infozip-deflate.qtz  Info-ZIP, deflated, password 7301@2646@0915
#   infozip-stored.qtz   the same files stored (-0), for flipping a byte of plain entry data
#   hostile-names.zip    unencrypted; names with folders, "..", an absolute path, a drive, duplicates
#   hostile-dotdot.zip   unencrypted; one entry named ".." beside a harmless one
#   hostile-dot.zip      unencrypted; one entry named "sub/."
#   bomb.zip             unencrypted; 50 MB of zeros deflated to about 50 KB
#
# Entries of the Info-ZIP packages:
#   TestInfo.Inf  "[TestInfo]\r\nTitle=" + CP949 bytes of "시험" + "\r\nCount=3\r\n"
#   듣기.mp3      the name stored as its CP949 bytes b5 e8 b1 e2; "ID3-fixture-audio\n" 200 times
#   picture.jpg   8192 pseudo-random bytes (Python random, seed 949)
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '[TestInfo]\r\nTitle=\275\303\307\350\r\nCount=3\r\n' >"$work/TestInfo.Inf"
# The name is written as raw CP949 bytes, as a Korean Windows tool would store it.
audio=$(printf '\265\350\261\342.mp3')
yes ID3-fixture-audio | head -n 200 >"$work/$audio"
python3 -c 'import random, sys; random.seed(949); sys.stdout.buffer.write(random.randbytes(8192))' >"$work/picture.jpg"
touch -d '2024-03-01 09:00:00' "$work"/*

rm -f infozip-deflate.qtz infozip-stored.qtz
# LC_ALL=C keeps Info-ZIP from adding Unicode name fields: names stay plain CP949 bytes.
(cd "$work" && LC_ALL=C zip -q -X -P 7301@2646@0915 "$OLDPWD/infozip-deflate.qtz" TestInfo.Inf "$audio" picture.jpg)
(cd "$work" && LC_ALL=C zip -q -X -0 -P 7301@2646@0915 "$OLDPWD/infozip-stored.qtz" TestInfo.Inf "$audio" picture.jpg)

python3 - <<'PY'
import zipfile

def plain(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 3, 1, 9, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)

plain("hostile-names.zip", [
    ("../evil.txt", b"evil"),
    ("/abs/x.txt", b"absolute"),
    ("C:\\x\\y.jpg", b"drive"),
    ("folder/", b""),
    ("folder/inner.txt", b"inner"),
    ("a/dup.txt", b"first"),
    ("b/dup.txt", b"second"),
])
plain("hostile-dotdot.zip", [("ok.txt", b"harmless"), ("..", b"escape")])
plain("hostile-dot.zip", [("ok.txt", b"harmless"), ("sub/.", b"dot")])

with zipfile.ZipFile("bomb.zip", "w") as z:
    info = zipfile.ZipInfo("zeros.bin", date_time=(2024, 3, 1, 9, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(info, bytes(50 * 1000 * 1000), compresslevel=9)
PY

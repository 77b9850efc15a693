#!/bin/sh
# Builds a demo "old site" on the embedded server: the database (through tavixdb), the INI
# files of the Windows folder and a password file that only its owner can read.
#   scripts/make-demo-site.sh [DEMO_DIR]
# The drive folder is $TAVIX_DRIVE_C (default DEMO_DIR/c), the password file
# $TAVIX_DB_PASSWORD_FILE (default DEMO_DIR/password, made at random when missing), the
# programs are taken from $VIX_BUILD_DIR (default ./build). DEMO_DIR defaults to ./demo.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
demo=${1:-$here/demo}
build=${VIX_BUILD_DIR:-$here/build}
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
drive=${TAVIX_DRIVE_C:-$demo/c}
mkdir -p "$drive"
export TAVIX_DRIVE_C="$drive"

# The password is made here once per demo site, never written into any program or script.
pwfile=${TAVIX_DB_PASSWORD_FILE:-$demo/password}
if [ ! -s "$pwfile" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=\n' > "$pwfile")
fi
chmod 600 "$pwfile"
export TAVIX_DB_PASSWORD_FILE="$pwfile"
unset TAVIX_DB_PASSWORD || true

mkdir -p "$drive/Tavix/Db/Data" "$drive/Tavix/Db/Backup" "$drive/Tavix/Bin" "$drive/windows"
db="$drive/Tavix/Db/Tavix.db"
rm -f "$db" "$db-wal" "$db-shm" "$db-journal"
"$build/tavixdb" init "$db"
"$build/tavixdb" sql "$db" < "$here/tests/fixtures/demo_site.sql" > /dev/null

# The release's data files of the reference loads: small samples in the form of the real ones.
cp "$here"/tests/fixtures/data/*.dat "$drive/Tavix/Db/Data/"

printf '[Brand]\r\nPg=KESTO\r\n' > "$drive/windows/BRAND.INI"
printf '[Config]\r\nDUR=0\r\n' > "$drive/windows/Vorim2006.ini"
printf '[PatchFile]\r\n' > "$drive/windows/PatchList.ini"

echo "demo site ready: TAVIX_DRIVE_C=$drive TAVIX_DB_PASSWORD_FILE=$pwfile"

#!/usr/bin/env bash
# Installs what is needed, builds, prepares a demo site under ./demo unless one is there, and
# starts the main job on it: the one-click upgrade (the program started under a one-click
# name). Running it again reuses the build and the demo site. Arguments are passed on to the
# program.
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY) and without TAVIX_UI_SCRIPT, the run is
# unattended: every question is answered "yes" and every box logged to demo/unattended.script.log.
set -euo pipefail
cd "$(dirname "$0")"
here="$PWD"

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

demo="$here/demo"
export TAVIX_DRIVE_C="$demo/c"
export TAVIX_DB_PASSWORD_FILE="$demo/password"
mkdir -p "$TAVIX_DRIVE_C"

# The demo database's password: made once at random, readable by this user only.
if [ ! -s "$TAVIX_DB_PASSWORD_FILE" ]; then
  (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=\n' > "$TAVIX_DB_PASSWORD_FILE")
fi
chmod 600 "$TAVIX_DB_PASSWORD_FILE"

# The demo site (database, INI files, data files) is made once; demo/.made marks a finished one.
# scripts/make-demo-site.sh DEMO_DIR builds it under $TAVIX_DRIVE_C with the password above.
if [ ! -e "$demo/.made" ] && [ -x scripts/make-demo-site.sh ]; then
  scripts/make-demo-site.sh "$demo"
  touch "$demo/.made"
fi

if [ -z "${TAVIX_UI_SCRIPT:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export TAVIX_UI_SCRIPT="$demo/unattended.script"
  printf 'default yes\n' > "$TAVIX_UI_SCRIPT"
  export QT_QPA_PLATFORM=offscreen
  echo "No display: running unattended; boxes are logged to $TAVIX_UI_SCRIPT.log"
fi

exec build/20111001_patch "$@"

#!/usr/bin/env bash
# Installs what is needed, builds, prepares a demo site under ./demo unless one is there, and
# starts the main job on it: the one-click upgrade (the program started under a one-click
# name). Running it again reuses the build and the demo site, and the one-click ends well again.
# The demo never touches a real site and takes none of its settings: every TAVIX_... setting
# of the environment is dropped before the demo runs. Arguments are passed on to the program.
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the run is unattended: every question is
# answered "yes" and every box logged to demo/unattended.script.log. With a display it says how
# to run without one.
set -euo pipefail
cd "$(dirname "$0")"
here="$PWD"

scripts/install-deps.sh
cmake --preset default >/dev/null
# The program, its modules, the password provider, tavixdb and the role links; ./test.sh builds
# the rest (tests, benchmarks) in the same build folder.
cmake --build --preset default --target program

demo="$here/demo"
# The one-click this starts is the 2011-10 one; it needs the releases before it on the site.
release=201110

# The demo site (database, INI files, data files, password) is made once, in demo/ only, at the
# level the one-click needs; its marker demo/.demo-site says which release and that it is ready.
if ! grep -qx "release=$release" "$demo/.demo-site" 2>/dev/null || ! grep -qx ready "$demo/.demo-site"; then
  scripts/make-demo-site.sh --release "$release" "$demo"
fi
# Only the demo's own settings: a setting exported for a real site (a statement log, a lock
# timeout, a UI script, a patch key, ...) would change the demo's run or take its output.
for v in $(compgen -e); do
  case "$v" in TAVIX_*) unset "$v" ;; esac
done
export TAVIX_DRIVE_C="$demo/c"
export TAVIX_DB_PASSWORD_FILE="$demo/password"
# The demo site's own settings (made-up certification numbers).
. "$demo/settings.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export TAVIX_UI_SCRIPT="$demo/unattended.script"
  printf 'default yes\n' > "$TAVIX_UI_SCRIPT"
  export QT_QPA_PLATFORM=offscreen
  echo "No display: running unattended; boxes are logged to $TAVIX_UI_SCRIPT.log"
else
  # The program's own advice for a display it cannot reach, to set TAVIX_UI_SCRIPT, does not
  # hold here: that setting is dropped above. A start without a display runs unattended.
  echo "Display ${DISPLAY:-$WAYLAND_DISPLAY}: the one-click shows its window there; to run it unattended" \
    "(run.sh takes no TAVIX_UI_SCRIPT), start run.sh without a display: env -u DISPLAY -u WAYLAND_DISPLAY ./run.sh"
fi

exec build/20111001_patch "$@"

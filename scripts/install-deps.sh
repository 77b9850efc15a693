#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
#   scripts/install-deps.sh
# exit status: 0 all present, 2 wrong use (nothing installed), another the installer's
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"
vix_options 0 "$@"
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-odbc
      unixodbc-dev libsqlite3-dev sqlite3 libgtest-dev libgmock-dev nettle-dev libgmp-dev
      xvfb xauth fonts-nanum qt6-translations-l10n libsqliteodbc unixodbc strace faketime)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

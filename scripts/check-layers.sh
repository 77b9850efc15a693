#!/usr/bin/env bash
# Fails when a source file includes a folder above its own. The layers, top to bottom:
#   app -> gui -> shell -> tasks (tables, yearly, refcodes, fees, prices) -> form -> db -> server
# and platform under all of them. Tasks may include each other (the calls sideways that the
# system allows); everything else points down. SQLite stays inside server, widgets inside gui
# and app.
set -euo pipefail
cd "$(dirname "$0")/.."

level() {
  case "$1" in
    platform) echo 0 ;; server) echo 1 ;; db) echo 2 ;; form) echo 3 ;;
    tables|yearly|refcodes|fees|prices) echo 4 ;;
    shell) echo 5 ;; gui) echo 6 ;; app) echo 7 ;;
    *) echo -1 ;;
  esac
}

bad=0
while IFS= read -r file; do
  from=$(echo "$file" | cut -d/ -f2)
  lf=$(level "$from")
  while IFS= read -r hit; do
    line=${hit%%:*}
    to=$(echo "$hit" | sed -E 's/^[0-9]+:#include "([a-z_]+)\/.*/\1/')
    lt=$(level "$to")
    [ "$lt" -lt 0 ] && continue
    if [ "$to" != "$from" ] && [ "$to" != platform ] && [ "$lt" -ge "$lf" ] \
       && ! { [ "$lt" -eq 4 ] && [ "$lf" -eq 4 ]; }; then
      echo "$file:$line: $from includes $to, a layer above or beside it"
      bad=1
    fi
  done < <(grep -n -E '^#include "[a-z_]+/' "$file" || true)
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

if grep -rn -E '#include [<"]sqlite3\.h[">]' src | grep -v '^src/server/'; then
  echo "SQLite is used outside src/server/"; bad=1
fi
if grep -rn -E '#include <(QWidget|QApplication|QtWidgets|QMainWindow|QDialog|QMessageBox)' src \
     | grep -v -E '^src/(gui|app)/'; then
  echo "widgets are used outside src/gui/ and src/app/"; bad=1
fi
[ "$bad" -eq 0 ] && echo "layers: every include points down"
exit "$bad"

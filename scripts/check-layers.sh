#!/usr/bin/env bash
# Fails when a source file includes a folder above its own. The layers, top to bottom:
#   app -> gui -> shell -> tasks (tables, yearly, refcodes, fees, prices) -> form -> db -> server
# and platform under all of them. Tasks may include each other (the calls sideways that the
# system allows); everything else points down. SQLite stays inside server, widgets inside gui
# and app.
#   scripts/check-layers.sh
# exit status: 0 every include points down, 1 one does not, 2 wrong use (nothing done)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"
vix_options 0 "$@"
cd "$here"

bad=0
# One pass over every include line: "src/FROM/...:LINE:#include "TO/..."".
if ! find src \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z \
     | xargs -0 grep -n -H -E '^#include "[a-z_]+/' \
     | awk -F: '
         function level(l) {
           if (l == "platform") return 0; if (l == "server") return 1; if (l == "db") return 2
           if (l == "form") return 3
           if (l == "tables" || l == "yearly" || l == "refcodes" || l == "fees" || l == "prices") return 4
           if (l == "shell") return 5; if (l == "gui") return 6; if (l == "app") return 7
           return -1
         }
         {
           split($1, p, "/"); from = p[2]
           to = $3; sub(/^#include "/, "", to); sub(/\/.*/, "", to)
           lf = level(from); lt = level(to)
           if (lt < 0) next
           if (to != from && to != "platform" && lt >= lf && !(lt == 4 && lf == 4)) {
             printf "%s:%s: %s includes %s, a layer above or beside it\n", $1, $2, from, to
             bad = 1
           }
         }
         END { exit bad }'; then
  bad=1
fi

if grep -rn -E '#include [<"]sqlite3\.h[">]' src | grep -v '^src/server/'; then
  echo "SQLite is used outside src/server/"; bad=1
fi
if grep -rn -E '#include <(QWidget|QApplication|QtWidgets|QMainWindow|QDialog|QMessageBox)' src \
     | grep -v -E '^src/(gui|app)/'; then
  echo "widgets are used outside src/gui/ and src/app/"; bad=1
fi
# Each folder's names live in the folder's namespace, so that a name tells its layer. A block
# of another namespace may only declare what that namespace defines elsewhere.
if ! find src \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | xargs -0 awk '
       FNR == 1 { split(FILENAME, p, "/"); own = p[2]; other = "" }
       /^namespace [a-z_:]+ \{ .*\}/ {
         ns = $2; sub(/::.*/, "", ns)
         if (ns != own && $0 !~ /^namespace [a-z_:]+ \{ ((class|struct) [A-Za-z_0-9]+; )+\}/) {
           printf "%s:%d: namespace %s defined in src/%s/\n", FILENAME, FNR, $2, own; bad = 1
         }
         next
       }
       /^namespace [a-z_:]+ \{$/ { ns = $2; sub(/::.*/, "", ns); if (ns != own) other = $2; next }
       other != "" {
         if ($0 ~ /^\}/) { other = ""; next }
         if ($0 ~ /^[ \t]*(\/\/.*)?$/) next
         if ($0 ~ /[{=]/ || $0 !~ /;[ \t]*(\/\/.*)?$/) {
           printf "%s:%d: namespace %s defined in src/%s/\n", FILENAME, FNR, other, own; bad = 1
         }
       }
       END { exit bad }'; then
  bad=1
fi
[ "$bad" -eq 0 ] && echo "layers: every include points down, every folder names its own namespace"
exit "$bad"

#!/bin/sh
# The fifteen one-click bundles, in release order, on a demo old site at the level before the
# first bundle, started as a user starts them: the one-click-on-request role with a UI script
# that clicks each bundle's button. Checks the exit code, that no error box was shown, the run-log
# rows of the bundles that write one (with their end stamps), and that a second pass changes
# no schema.
#   scripts/check-chain.sh [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to ./build; WORK_DIR (kept when given) to a folder removed at the end.
# exit status: 0 all checks passed, 1 a check failed, 2 wrong use (nothing done)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"
vix_options 2 "$@"
vix_dirs "${1:-}" "${2:-}"

export TAVIX_DRIVE_C="$work/c" TAVIX_DB_PASSWORD_FILE="$work/password" QT_QPA_PLATFORM=offscreen
unset TAVIX_DB_PASSWORD TAVIX_UI_SCRIPT || true
VIX_BUILD_DIR="$build" "$here/scripts/make-demo-site.sh" --release 200801 "$work" > /dev/null
. "$work/settings.sh"   # the demo's certification numbers

buttons=$(for pair in $VIX_BUNDLES; do echo "${pair#*:}"; done)
script="$work/chain.script"
{
    echo "default yes"
    for b in $buttons; do echo "click $b"; done
} > "$script"

db="$TAVIX_DRIVE_C/Tavix/Db/Tavix.db"
fail() { echo "check-chain: $*" >&2; exit 1; }

pass() {
    rm -f "$script.log"
    rc=0
    TAVIX_UI_SCRIPT="$script" "$build/SONECLICK20111001" > "$work/pass$1.out" 2>&1 || rc=$?
    [ "$rc" -eq 0 ] || { cat "$work/pass$1.out" "$script.log" >&2; fail "pass $1 ended with exit code $rc"; }
    # In the one-click roles a bundle ends without a box of its own: an error box is a failure.
    if grep -q '^box error' "$script.log"; then
        grep '^box error' "$script.log" >&2
        fail "pass $1 showed an error box"
    fi
    clicks=$(grep -c '^action click ' "$script.log" || true)
    [ "$clicks" -eq 15 ] || { cat "$script.log" >&2; fail "pass $1: $clicks bundles clicked, 15 expected"; }
}

pass 1
rows=$("$build/tavixdb" sql "$db" <<'SQL'
SELECT one_verdate FROM utilmngr
WHERE one_vergubun = '20' AND one_acteddate IS NOT NULL AND one_acteddate <> ''
ORDER BY one_verdate
go
SQL
)
expected="one_verdate
20090701
20100101
20100401
20100701
20101001
20110101
20110401
20110701
20110901
20111001"
[ "$rows" = "$expected" ] || fail "run-log rows of kind 20 with their end stamps:
$rows"
vix_schema > "$work/schema1.csv"

pass 2
vix_schema > "$work/schema2.csv"
diff -u "$work/schema1.csv" "$work/schema2.csv" >&2 || fail "the second pass changed the schema"
echo "check-chain: 15 bundles, 10 run-log rows, a second pass without schema changes"

#!/bin/sh
# The first 2010 preparation tool (VIX_TOOL_201001_01) stopped as it runs, then started again,
# each stop on a copy of a demo site at its release: the restart must end with exit code 0, no
# error box and no work left undone, and leave every row of every table, and the schema, as the
# tool's unstopped run leaves them. A stop comes right after the statement it follows has been
# carried out; every EVERY-th statement of the unstopped run is one, by SIGKILL and, at every
# other point, by SIGTERM.
# Compared as check-rerun compares: NULL told from the empty text; the run log's time stamps
# only as set, empty or NULL, and its rows without their sequence numbers (a restart may record
# itself in a row of its own).
#   scripts/check-kills.sh [--every N] [--from K] [BUILD_DIR] [WORK_DIR]
# N defaults to 10 (1: a stop after every statement); K, the first stop, to N.
# The stops run CHECK_KILLS_JOBS (default 4) at a time.
# exit status: 0 all checks passed, 1 a check failed, 2 wrong use (nothing done)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"
every=10
from=
while [ $# -gt 0 ]; do
    case "$1" in
        --every|--from)
            [ $# -ge 2 ] || vix_wrong_use "$1 takes a number"
            case "$2" in ''|*[!0-9]*|0*) vix_wrong_use "$1 takes a number from 1, not '$2'" ;; esac
            if [ "$1" = --every ]; then every=$2; else from=$2; fi
            shift 2 ;;
        *) break ;;
    esac
done
vix_options 2 "$@"
vix_dirs "${1:-}" "${2:-}"
shim="$build/libvix_kill_point.so"
[ -f "$shim" ] || vix_wrong_use "$build has no libvix_kill_point.so (build the tests)"
jobs=${CHECK_KILLS_JOBS:-4}
tool=VIX_TOOL_201001_01
export QT_QPA_PLATFORM=offscreen
unset TAVIX_DB_PASSWORD TAVIX_UI_SCRIPT TAVIX_STATEMENT_LOG || true
say() { echo "check-kills: $*"; }

# The site at the tool's release, made once.
VIX_BUILD_DIR="$build" "$here/scripts/make-demo-site.sh" --release 201001 "$work/site" > /dev/null
. "$work/site/settings.sh"

# site NAME: a copy of the site in WORK_DIR/NAME, whose database the later calls reach.
site() {
    rm -rf "${work:?}/$1"; mkdir -p "$work/$1"
    cp -a "$work/site/." "$work/$1/"
    export TAVIX_DRIVE_C="$work/$1/c" TAVIX_DB_PASSWORD_FILE="$work/$1/password"
}

# ended_well DIR TAG: whether the run ended with 0, no error box and no work left undone.
ended_well() { [ "$rc" -eq 0 ] && ! grep -q '^box error\|이 끝나지 않았습니다' "$1/script$2.log"; }

# state DIR: the rows and the schema the comparison reads, in DIR/rows.csv and DIR/schema.csv.
state() {
    vix_marked_rows | awk -F, -v OFS=, '/^utilmngr[|]/ { $3 = "" } { print }' | LC_ALL=C sort -u > "$1/rows.csv"
    vix_schema > "$1/schema.csv"
}

# The unstopped run: its statements count the points.
site plain
(
    export TAVIX_STATEMENT_LOG="$work/plain/statements.log"
    vix_start "$work/plain" "$tool" -plain
    exit "$rc"
) && rc=0 || rc=$?
ended_well "$work/plain" -plain || { say "the unstopped run ended with exit code $rc"; tail -n 3 "$work/plain/out-plain" >&2; exit 1; }
total=$(wc -l < "$work/plain/statements.log")
state "$work/plain"

# point K: the tool stopped after its K-th statement, then started again; says what differs.
point() {
    dir="$work/stop-$1"
    site "stop-$1"
    signal=KILL
    [ $(( $1 / every % 2 )) -eq 0 ] || signal=TERM
    (
        export LD_PRELOAD="$shim" VIX_KILL_AFTER="$1" VIX_KILL_SIGNAL="$signal" TAVIX_STATEMENT_LOG="$dir/statements.log"
        vix_start "$dir" "$tool" -stopped
        exit "$rc"
    ) 2> /dev/null && rc=0 || rc=$?   # the shell's word on the kill aside
    case "$signal:$rc" in
        KILL:137|TERM:143) ;;
        *) echo "stop after statement $1 (SIG$signal): the stopped run ended with exit code $rc"; return ;;
    esac
    vix_start "$dir" "$tool" -again
    if ! ended_well "$dir" -again; then
        echo "stop after statement $1 (SIG$signal): the restart ended with exit code $rc: $(grep '^box error\|이 끝나지 않았습니다' "$dir/script-again.log" | head -1)"
        return
    fi
    state "$dir"
    same=yes
    for kind in rows schema; do
        diff -u "$work/plain/$kind.csv" "$dir/$kind.csv" > "$dir/$kind.diff" && continue
        same=no
        echo "stop after statement $1 (SIG$signal): the restart left other $kind than the unstopped run:
$(grep '^[-+][^-+]' "$dir/$kind.diff" | head -n 20)"
    done
    [ "$same" = no ] || rm -rf "$dir"   # a site copy a point; only those that differ are kept
}

# The points, CHECK_KILLS_JOBS at a time, each reporting to its own file.
: > "$work/points"
k=${from:-$every}
while [ "$k" -lt "$total" ]; do echo "$k" >> "$work/points"; k=$((k + every)); done
n=0
while read -r k; do
    ( point "$k" > "$work/report-$k" 2>&1 ) &
    n=$((n + 1))
    [ $((n % jobs)) -ne 0 ] || wait
done < "$work/points"
wait
failed=0
while read -r k; do
    if [ -s "$work/report-$k" ]; then cat "$work/report-$k" >&2; failed=1; fi
done < "$work/points"
say "$n stops of $total statements (every $every), each restart $([ "$failed" -eq 0 ] && echo "equal to" || echo "compared with") the unstopped run"
exit "$failed"

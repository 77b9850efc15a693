#!/bin/sh
# A role stopped as it runs, then started again, each stop on a copy of a demo site: the restart
# must end with exit code 0, no error box and no work left undone, and leave every row of every
# table, and the schema, as the role's unstopped run leaves them. A stop comes right after the
# statement it follows has been carried out; every EVERY-th statement of the unstopped run is one,
# by SIGKILL and, at every other point, by SIGTERM.
# Compared as check-rerun compares: NULL told from the empty text; the run log's time stamps
# only as set, empty or NULL, and its rows without their sequence numbers (a restart may record
# itself in a row of its own). A run without a run-log row has ended once the marks of its steps
# are gone (utilmngr_done): its stops end there.
#   scripts/check-kills.sh [--every N | --stops M] [--from K] [--role ROLE] [--click BUTTON]
#                          [--site DIR] [BUILD_DIR] [WORK_DIR]
# ROLE is the name the program is started under, every question answered "yes" (default
# VIX_TOOL_201001_01): a dated tool, VIXDIRECT, DURLIB, 20111001_patch, ZOD_EDURER (its drug
# boxes ticked by hand); with --click, the button its UI script clicks: a bundle in the one-click
# role (--role SONECLICK20111001 --click One20110101: the line "click One20110101") or a tool's
# button in the main window (--role VIXFIELDADD --click b201002_01).
# --site DIR: a demo site made by scripts/make-demo-site.sh (rows may have been added to it),
# copied for every run and started with its settings (DIR/settings.sh). Without it a demo site is
# made at the release of the role (or bundle, or tool button) in the lists of site-lib.sh.
# N defaults to 10 (1: a stop after every statement); --stops M spreads about M stops evenly over
# the unstopped run's statements instead; K, the first stop, defaults to N.
# The stops run CHECK_KILLS_JOBS (default 4) at a time. The last line sums up:
#   check-kills: NAME: S statements, P stops (every N), C converged
# exit status: 0 all checks passed, 1 a check failed, 2 wrong use (nothing done)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"

# kills_state DIR: the rows and the schema the comparison reads, in DIR/rows.csv and
# DIR/schema.csv, of the database of $TAVIX_DRIVE_C.
kills_state() {
    vix_marked_rows | awk -F, -v OFS=, '/^utilmngr[|]/ { $3 = "" } { print }' | LC_ALL=C sort -u > "$1/rows.csv"
    vix_schema > "$1/schema.csv"
}

# One stop, started by this script (--point K WORK_DIR): the settings are in WORK_DIR/setup.
if [ "${1:-}" = --point ]; then
    work=$3
    . "$work/setup"
    . "$work/site/settings.sh"
    export QT_QPA_PLATFORM=offscreen
    k=$2
    dir="$work/stop-$k"
    rm -rf "$dir"; mkdir -p "$dir"
    cp -a "$work/site/." "$dir/"
    export TAVIX_DRIVE_C="$dir/c" TAVIX_DB_PASSWORD_FILE="$dir/password"
    signal=KILL
    [ $(( k / every % 2 )) -eq 0 ] || signal=TERM
    (
        export LD_PRELOAD="$shim" VIX_KILL_AFTER="$k" VIX_KILL_SIGNAL="$signal" TAVIX_STATEMENT_LOG="$dir/statements.log"
        vix_start "$dir" "$name" -stopped
        exit "$rc"
    ) 2> /dev/null && rc=0 || rc=$?   # the shell's word on the kill aside
    case "$signal:$rc" in
        KILL:137|TERM:143) ;;
        *) echo "stop after statement $k (SIG$signal): the stopped run ended with exit code $rc"; exit 1 ;;
    esac
    vix_start "$dir" "$name" -again
    if [ "$rc" -ne 0 ] || grep -q '^box error\|이 끝나지 않았습니다' "$dir/script-again.log"; then
        echo "stop after statement $k (SIG$signal): the restart ended with exit code $rc: $(grep '^box error\|이 끝나지 않았습니다' "$dir/script-again.log" | head -1)"
        exit 1
    fi
    kills_state "$dir"
    same=yes
    for kind in rows schema; do
        diff -u "$work/plain/$kind.csv" "$dir/$kind.csv" > "$dir/$kind.diff" && continue
        same=no
        echo "stop after statement $k (SIG$signal): the restart left other $kind than the unstopped run:
$(grep '^[-+][^-+]' "$dir/$kind.diff" | head -n 20)"
    done
    [ "$same" = yes ] || exit 1
    rm -rf "$dir"   # a site copy a point; only those that differ are kept
    exit 0
fi

every=10
stops=
from=
role=VIX_TOOL_201001_01
click=
site_dir=
while [ $# -gt 0 ]; do
    case "$1" in
        --every|--stops|--from)
            [ $# -ge 2 ] || vix_wrong_use "$1 takes a number"
            case "$2" in ''|*[!0-9]*|0*) vix_wrong_use "$1 takes a number from 1, not '$2'" ;; esac
            case "$1" in --every) every=$2 ;; --stops) stops=$2 ;; --from) from=$2 ;; esac
            shift 2 ;;
        --role|--click|--site)
            [ $# -ge 2 ] && [ -n "$2" ] || vix_wrong_use "$1 takes a value"
            case "$1" in --role) role=$2 ;; --click) click=$2 ;; --site) site_dir=$2 ;; esac
            shift 2 ;;
        *) break ;;
    esac
done
vix_options 2 "$@"
# The name vix_start starts: a role, or the button it clicks in the role that has it.
case "$role:$click" in
    SONECLICK20111001:Btn_*|SONECLICK20111001:One*|VIXFIELDADD:b*) name=$click ;;
    *:) case "$role" in
            *[!A-Za-z0-9_]*) vix_wrong_use "--role takes a role's name, not '$role'" ;;
            SONECLICK20111001|VIXFIELDADD) vix_wrong_use "$role needs --click BUTTON" ;;
            Btn_*|One*|b*) vix_wrong_use "'$role' is a button: --role SONECLICK20111001 or VIXFIELDADD --click $role" ;;
        esac
        name=$role ;;
    *) vix_wrong_use "--click $click goes with --role SONECLICK20111001 (a bundle) or VIXFIELDADD (a tool's button b...)" ;;
esac
if [ -n "$site_dir" ]; then
    [ -f "$site_dir/.demo-site" ] && [ "$(tail -n 1 "$site_dir/.demo-site")" = ready ] ||
        vix_wrong_use "$site_dir is no finished demo site (scripts/make-demo-site.sh)"
    site_dir=$(cd "$site_dir" && pwd)
else
    # The role's release: that of its bundle, its tool entry, or the current one-click's.
    release=$(for pair in $VIX_BUNDLES; do [ "${pair#*:}" != "$name" ] || echo "${pair%%:*}"; done)
    [ -n "$release" ] || release=$(echo "$VIX_TOOLS" | awk -v n="$name" '$1 == n { print $2 }')
    [ "$name" != 20111001_patch ] || release=201110
    [ -n "$release" ] || vix_wrong_use "no release known for $name: give a demo site with --site"
fi
vix_dirs "${1:-}" "${2:-}"
shim="$build/libvix_kill_point.so"
[ -f "$shim" ] || vix_wrong_use "$build has no libvix_kill_point.so (build the tests)"
export QT_QPA_PLATFORM=offscreen
unset TAVIX_DB_PASSWORD TAVIX_UI_SCRIPT TAVIX_STATEMENT_LOG || true
what=$name
[ -z "$click" ] || what="$role $click"
say() { echo "check-kills: $*"; }

# The site, copied from the one given or made once at the release.
rm -rf "$work/site"
if [ -n "$site_dir" ]; then
    mkdir -p "$work/site"
    cp -a "$site_dir/." "$work/site/"
else
    VIX_BUILD_DIR="$build" "$here/scripts/make-demo-site.sh" --release "$release" "$work/site" > /dev/null
fi
. "$work/site/settings.sh"

# The unstopped run, on a copy of its own: its statements count the points.
rm -rf "$work/plain"; mkdir -p "$work/plain"
cp -a "$work/site/." "$work/plain/"
export TAVIX_DRIVE_C="$work/plain/c" TAVIX_DB_PASSWORD_FILE="$work/plain/password"
(
    export TAVIX_STATEMENT_LOG="$work/plain/statements.log"
    vix_start "$work/plain" "$name" -plain
    exit "$rc"
) && rc=0 || rc=$?
if [ "$rc" -ne 0 ] || grep -q '^box error\|이 끝나지 않았습니다' "$work/plain/script-plain.log"; then
    say "$what: the unstopped run ended with exit code $rc"
    tail -n 3 "$work/plain/out-plain" >&2
    exit 1
fi
total=$(wc -l < "$work/plain/statements.log")
# A run without a run-log row has ended once the marks of its steps are gone (README "A restart
# does not do twice what cannot be done twice"): a stop after that is none of the run's, and the
# next start a run of its own. Its points end there.
end=$(awk -F'\t' '
    $4 ~ /^DELETE FROM utilmngr_done WHERE ond_run = / { at = NR; next }
    $4 ~ /^SELECT count\(\*\) AS n FROM utilmngr_done$/ || $4 ~ /^drop table utilmngr_done$/ { next }
    { at = 0 }
    END { print at }' "$work/plain/statements.log")
[ "$end" -gt 0 ] || end=$total
kills_state "$work/plain"
[ -z "$stops" ] || every=$(( end / stops > 1 ? end / stops : 1 ))
printf 'build=%s\nname=%s\nevery=%s\nshim=%s\n' "$build" "$name" "$every" "$shim" > "$work/setup"

# The points, CHECK_KILLS_JOBS at a time, each reporting to its own file (those of an earlier
# check in WORK_DIR go first).
rm -rf "$work"/report-* "$work"/failed-* "$work"/stop-*
: > "$work/points"
k=${from:-$every}
while [ "$k" -lt "$end" ]; do echo "$k" >> "$work/points"; k=$((k + every)); done
xargs -P "${CHECK_KILLS_JOBS:-4}" -I K sh -c '"$0" --point K "$1" > "$1/report-K" 2>&1 || touch "$1/failed-K"' \
    "$here/scripts/check-kills.sh" "$work" < "$work/points" || true
n=0 failed=0
while read -r k; do
    n=$((n + 1))
    [ -e "$work/failed-$k" ] || [ ! -s "$work/report-$k" ] || touch "$work/failed-$k"
    if [ -e "$work/failed-$k" ]; then cat "$work/report-$k" >&2; failed=$((failed + 1)); fi
done < "$work/points"
say "$what: $total statements, $n stops (every $every), $((n - failed)) converged"
[ "$failed" -eq 0 ]

#!/bin/sh
# A site catching up on every release in one day, then doing it all again: every one-click
# bundle, tool and unit-price conversion, in release order, each in a program of its own as a
# user starts it, on a demo old site (the level before the first bundle), twice. The second pass
# must leave every row of every table, and the schema, as the first pass left it. Then the
# 2010-01 bundle is started alone on the finished site: it must ask first, naming the later
# release done there; "no" must change nothing, "yes" keep every certification number and
# holiday, and every column of every table. Beside the passes, the chain is taken in two other
# orders, each on a fresh site: every third bundle first, then the rest; the 2010-07 bundle
# first, then the older ones answered "yes" and the rest. Each must leave the prices, own codes,
# disease codes and certification numbers as the chain in release order, and none of its columns
# missing; the 2010-07 bundle first must leave the own codes' prices as release order does also
# right after the four 2010 preparation tools, before later runs could make up for a difference.
#   scripts/check-rerun.sh [--open FILE] [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to ./build; WORK_DIR (kept when given) to a folder removed at the end.
# --open FILE names differences known to be open, each to be let through and reported: lines
# "step NAME" (that run may fail), "row LINE" and "schema LINE" (a line of the rows' or the
# schema's diff, "-" or "+" and the line, as the check prints it), "alone ask", "alone no",
# "alone keep" and "alone columns" (the checks of the 2010-01 bundle alone); "#" starts a
# comment line.
# It compares the database only (the backups, the backup history and the logs are files). Left
# out of the comparison, as they differ from run to run by design:
# - the run log's time stamps (created, started, ended: each run's clock), compared only as set,
#   empty or NULL;
# - the sequence number of a run-log row the second pass adds: each run may be recorded in a row
#   of its own, so the second pass may add rows; every row of the first pass must stay as it
#   was, and each added row must be like one of the first pass but for its sequence number.
# exit status: 0 all checks passed, 1 a check failed, 2 wrong use (nothing done)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"
open=/dev/null
while [ $# -gt 0 ]; do
    case "$1" in
        --open) [ $# -ge 2 ] || vix_wrong_use "--open takes a file"; open=$2; shift 2 ;;
        *) break ;;
    esac
done
vix_options 2 "$@"
[ -r "$open" ] || vix_wrong_use "$open cannot be read"
vix_dirs "${1:-}" "${2:-}"

say() { echo "check-rerun: $*"; }
failed=0
fail() { say "$*" >&2; failed=1; }
grep -v '^#' "$open" > "$work/open.txt" || true
opened=0
# is_open KIND TEXT: whether the difference is named in the open list (then it is reported).
is_open() { grep -qxF "$1 $2" "$work/open.txt" && opened=1; }
# unlisted KIND DIFF: the changed lines of a diff that the open list does not name.
unlisted() {
    { grep '^[-+][^-+]' "$2" || true; } | sed "s/^/$1 /" | { grep -vxF -f "$work/open.txt" || true; } | sed "s/^$1 //"
}

started=$(date +%Y%m%d)
export TAVIX_DRIVE_C="$work/site/c" TAVIX_DB_PASSWORD_FILE="$work/site/password" QT_QPA_PLATFORM=offscreen
unset TAVIX_DB_PASSWORD TAVIX_UI_SCRIPT || true
VIX_BUILD_DIR="$build" "$here/scripts/make-demo-site.sh" --release 200801 "$work/site" > /dev/null
. "$work/site/settings.sh"   # the demo's certification numbers
data="$TAVIX_DRIVE_C/Tavix/Db/Data"

# The chain in release order: a tool runs on a site of its release, i.e. after the bundles of
# the releases before it and before its own release's bundle. The March 2011 tools follow the
# unit-price run of the March lists; the unit-price run of the 2011-10 lists goes last but the
# direct run and the DUR-list build, which read the lists it converts.
steps=$({
    for pair in $VIX_BUNDLES; do echo "${pair%%:*} 1 ${pair#*:}"; done
    echo "$VIX_TOOLS" | awk '
        $4 == "march" && !m { print $2, 0, "march"; m = 1 }
        $4 != "march" && m == 1 { print last, 0, "unmarch"; m = 2 }
        $1 == "VIXDIRECT" { print $2, 0, "october" }
        { print $2, 0, $1; last = $2 }'
} | awk '{ print $1, $2, NR, $3 }' | sort -n -k1,1 -k2,2 -k3,3 | cut -d' ' -f4)

# The step after which each chain keeps the own codes' prices (DIR/at-STEP.csv): the last of the
# four 2010 preparation tools, whose price runs read the run log to choose their lists.
snapshot_step=VIX_TOOL_201001_04

# run_chain DIR WHAT STEP...: the steps, each run in a program of its own; each must end with 0
# and no error box, and leave no work undone.
run_chain() {
    chain_dir=$1; what=$2; shift 2
    for step in "$@"; do
        case "$step" in
            march) vix_march "$data"; name=ZOD_EDURER ;;
            unmarch) vix_unmarch "$data"; continue ;;
            october) name=ZOD_EDURER ;;
            *) name=$step ;;
        esac
        vix_start "$chain_dir" "$name" "-$step"
        log="$chain_dir/script-$step.log"
        if [ "$rc" -ne 0 ] || grep -q '^box error\|이 끝나지 않았습니다' "$log"; then
            if is_open step "$step"; then
                say "open: $what: $step ended with exit code $rc"
                continue
            fi
            fail "$what: $step ended with exit code $rc: $(grep '^box error\|이 끝나지 않았습니다' "$log" | head -1)"
            tail -n 3 "$chain_dir/out-$step" >&2
        fi
        [ "$step" != "$snapshot_step" ] || vix_rows selfcd_danga > "$chain_dir/at-$step.csv"
    done
}

# One pass of the chain on the site.
pass() {
    rm -rf "$work/pass$1"; mkdir -p "$work/pass$1"
    # shellcheck disable=SC2086
    run_chain "$work/pass$1" "pass $1" $steps
}

# The chain in another order, on a fresh old site of its own (in the background, beside the
# passes): the bundles named first, then the rest in release order, each older bundle answered
# "yes". A bundle of the first ones that waits for an earlier release (exit code 2, its box)
# is taken again in the rest. Exits 1 when a run of the rest failed, 3 when only open ones did.
order() {
    what="order $1"; dir="$work/order-$1"; shift
    rm -rf "$dir"; mkdir -p "$dir/run"
    export TAVIX_DRIVE_C="$dir/site/c" TAVIX_DB_PASSWORD_FILE="$dir/site/password"
    VIX_BUILD_DIR="$build" "$here/scripts/make-demo-site.sh" --release 200801 "$dir/site" > /dev/null
    data="$TAVIX_DRIVE_C/Tavix/Db/Data"
    rest=$steps
    for step in "$@"; do
        vix_start "$dir/run" "$step" "-first-$step"
        if [ "$rc" -eq 0 ]; then
            rest=$(echo "$rest" | grep -vxF "$step")
        elif [ "$rc" -ne 2 ] || ! grep -q '^box error .*원클릭 작업이 안됐습니다' "$dir/run/script-first-$step.log"; then
            fail "$what: $step ended with exit code $rc, not waiting for an earlier release"
        fi
    done
    # shellcheck disable=SC2086
    run_chain "$dir/run" "$what" $rest
    vix_marked_rows > "$dir/rows.csv" || fail "$what: the rows could not be read"
    vix_schema > "$dir/schema.csv"
    if [ "$failed" -eq 1 ]; then exit 1; elif [ "$opened" -eq 1 ]; then exit 3; fi
}
# Every third bundle first; and the latest bundle an old site can take first (the later ones
# wait for the release before them), then the older ones.
bundles=$(echo "$steps" | grep '^\(Btn_\|One\)')
# shellcheck disable=SC2046
( order third $(echo "$bundles" | awk 'NR % 3 == 1') ) > "$work/order-third.log" 2>&1 &
order_third=$!
( order later One20100701 ) > "$work/order-later.log" 2>&1 &
order_later=$!

pass 1
vix_schema > "$work/schema1.csv"
vix_marked_rows > "$work/rows1.csv" || fail "the rows after the first pass could not be read"
pass 2
vix_schema > "$work/schema2.csv"
vix_marked_rows > "$work/rows2.csv" || fail "the rows after the second pass could not be read"
diff -u "$work/schema1.csv" "$work/schema2.csv" > "$work/schema.diff" || true
[ -z "$(unlisted schema "$work/schema.diff")" ] || fail "the second pass changed the schema:
$(unlisted schema "$work/schema.diff")"
# Every table but the run log: as the first pass left it.
grep -v '^utilmngr|' "$work/rows1.csv" > "$work/data1.csv" || true
grep -v '^utilmngr|' "$work/rows2.csv" > "$work/data2.csv" || true
diff -u "$work/data1.csv" "$work/data2.csv" > "$work/rows.diff" || true
[ -z "$(unlisted row "$work/rows.diff")" ] || fail "the second pass changed rows:
$(unlisted row "$work/rows.diff" | head -n 200)"
for kind in schema rows; do
    n=$(( $(grep -c '^[-+][^-+]' "$work/$kind.diff" || true) - $(unlisted "${kind%s}" "$work/$kind.diff" | wc -l) ))
    [ "$n" -eq 0 ] || { say "open: $n changed lines of the $kind (in the open list)"; opened=1; }
done
# The run log: each run of the second pass is recorded in a row of its own (the next sequence
# number of its date) or in the row of the same run of the first pass; every row of the first
# pass stays as it was, and each row of the second pass is like one of the first pass but for
# its sequence number.
grep '^utilmngr|' "$work/rows1.csv" > "$work/runs1.csv" || true
grep '^utilmngr|' "$work/rows2.csv" > "$work/runs2.csv" || true
lost=$(LC_ALL=C comm -23 "$work/runs1.csv" "$work/runs2.csv")
[ -z "$lost" ] || fail "the second pass changed or took away run-log rows of the first:
$lost"
# A unit-price run leaves unticked the lists a run that ended has applied, so the second pass's
# run may apply none: a row without list dates counts as like a row of the first pass of the
# same date, kind, stamps, flags and memo.
unseq() { sed 's/^\([^,]*,[^,]*,\)[^,]*,/\1,/' "$1" | LC_ALL=C sort -u; }
unseq "$work/runs1.csv" > "$work/kinds1.csv"
unseq "$work/runs2.csv" > "$work/kinds2.csv"
unlike=$(awk -F, 'FNR == NR { seen[$0] = 1; memo = $13; for (i = 14; i <= NF; i++) memo = memo "," $i
                               bare[$1 FS $2 FS $4 FS $5 FS $6 FS $7 FS $8 FS $9 FS memo] = 1; next }
    !($0 in seen) {
        memo = $13; for (i = 14; i <= NF; i++) memo = memo "," $i
        if (!($10 == "" && $11 == "" && $12 == "" && ($1 FS $2 FS $4 FS $5 FS $6 FS $7 FS $8 FS $9 FS memo) in bare)) print
    }' "$work/kinds1.csv" "$work/kinds2.csv")
[ -z "$unlike" ] || fail "the second pass wrote run-log rows unlike those of the first:
$unlike"
say "$(echo "$steps" | wc -w) runs a pass, $(wc -l < "$work/rows1.csv") rows compared"

# The 2010-01 bundle alone on the finished site: it asks first, naming the later release.
kept() { printf 'SELECT * FROM simsaadminno\ngo\nSELECT * FROM holiday\ngo\n' | vix_sql | LC_ALL=C sort; }
dir="$work/alone"; mkdir -p "$dir"
vix_marked_rows > "$work/alone0.csv"
printf 'default yes\nclick One20100101\nno\n' > "$dir/script"
rm -f "$dir/script.log"
rc=0
TAVIX_UI_SCRIPT="$dir/script" "$build/SONECLICK20111001" > "$dir/out-no" 2>&1 || rc=$?
first=$(grep '^box' "$dir/script.log" | head -n 1)
alone() {   # what: the check of the 2010-01 bundle alone that failed, unless it is open
    if is_open alone "$1"; then say "open: alone $1: $2"; else fail "$2"; fi
}
case "$first" in
    'box '*' yesno "2011년 10월 '*' -> no') ;;
    *) alone ask "the 2010-01 bundle on the finished site did not ask first naming the later release: ${first:-no box}" ;;
esac
vix_marked_rows > "$work/alone-no.csv"
if [ "$rc" -ne 0 ] || ! diff -u "$work/alone0.csv" "$work/alone-no.csv" > "$work/alone-no.diff"; then
    alone no "the 2010-01 bundle answered \"no\" ended with exit code $rc, changed rows:
$(grep '^[-+][^-+]' "$work/alone-no.diff" | head -n 50)"
fi
kept > "$work/kept0.csv"
columns() { printf 'SELECT tname, cname FROM syscolumns\ngo\n' | vix_sql | LC_ALL=C sort; }
columns > "$work/columns0.csv"
vix_start "$dir" One20100101 -yes
kept > "$work/kept1.csv"
columns > "$work/columns1.csv"
lost=$(LC_ALL=C comm -23 "$work/columns0.csv" "$work/columns1.csv")
[ -z "$lost" ] || alone columns "the 2010-01 bundle answered \"yes\" took away columns of later releases:
$lost"
if [ "$rc" -ne 0 ] || grep -q '^box error' "$dir/script-yes.log" || ! diff -u "$work/kept0.csv" "$work/kept1.csv" > "$work/kept.diff"; then
    alone keep "the 2010-01 bundle answered \"yes\" ended with exit code $rc, changed the certification numbers or holidays:
$(grep '^[-+][^-+]' "$work/kept.diff")"
fi

# The two other orders: the prices, own codes, disease codes and certification numbers as the
# chain in release order left them, and no column of it missing. What else differs (the order
# of a table's columns, a column an older catalogue gave back after a later release made the
# table without it, the run log's sequence numbers) is reported; README lists it.
compared='^(selfcd|selfcd_danga|selfcd_change|ysuga|ysuga2|yyaka|ysang|selfsang|simsaadminno)[|]'
grep -E "$compared" "$work/rows1.csv" > "$work/compared1.csv" || true
columns_of() { awk -F, '$2 ~ /^[0-9]+$/ { print $1 "," $3 }' "$1" | LC_ALL=C sort -u; }
columns_of "$work/schema1.csv" > "$work/columns-order1.csv"
for order_job in "third $order_third" "later $order_later"; do
    order_name=${order_job% *}
    st=0; wait "${order_job#* }" || st=$?
    sed 's/^/  /' "$work/order-$order_name.log"
    case "$st" in
        0) ;;
        3) opened=1 ;;
        *) fail "order $order_name: a run failed (above)"; continue ;;
    esac
    dir="$work/order-$order_name"
    if [ "$order_name" = later ]; then
        diff -u "$work/pass1/at-$snapshot_step.csv" "$dir/run/at-$snapshot_step.csv" > "$dir/at.diff" ||
            fail "order later: right after $snapshot_step the own codes' prices differ from those of the same runs in release order:
$(grep '^[-+][^-+]' "$dir/at.diff" | head -n 50)"
    fi
    grep -E "$compared" "$dir/rows.csv" > "$dir/compared.csv" || true
    diff -u "$work/compared1.csv" "$dir/compared.csv" > "$dir/compared.diff" ||
        fail "order $order_name: prices, own codes, disease codes or certification numbers differ from the chain in release order:
$(grep '^[-+][^-+]' "$dir/compared.diff" | head -n 50)"
    lost=$(columns_of "$dir/schema.csv" | LC_ALL=C comm -23 "$work/columns-order1.csv" -)
    [ -z "$lost" ] || fail "order $order_name: columns of the chain in release order are missing:
$lost"
    other=$(diff "$work/rows1.csv" "$dir/rows.csv" | sed -n 's/^[<>] \([^|]*\)|.*/\1/p' | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//')
    schema=$(diff "$work/schema1.csv" "$dir/schema.csv" | sed -n 's/^[<>] \([^,]*\),.*/\1/p' | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//')
    say "order $order_name: $(find "$dir/run" -name 'out-*' | wc -l) runs; also differing (see README): rows of ${other:-no table}, the schema of ${schema:-no table}"
done

[ "$(date +%Y%m%d)" = "$started" ] || fail "the check ran past midnight: the runs were not of one day; start it again"
[ "$failed" -eq 0 ] || exit 1
if [ "$opened" -eq 1 ]; then
    say "no difference but those of the open list ($open)"
else
    say "the second pass changed no row; the 2010-01 bundle alone asks first and keeps the numbers, holidays and columns"
fi

#!/bin/sh
# Every one-click bundle and tool stopped as it runs and started again (scripts/check-kills.sh):
# the fifteen bundles, each by its button in the one-click role, the tools of the tool list
# (VIX_TOOLS in site-lib.sh), the current one-click (20111001_patch), the unit-price conversion
# (ZOD_EDURER; with its fee box alone on a 2010-01 site, ZOD_EDURER+ChkYSuga) and the runner
# with boxes of its own (VIXFIELDADD+BOX...), each on a demo site of its release with the runs it
# waits for done and the rows of tests/fixtures/kills_rows.sql added (own disease codes with and
# without complete marks, twin own codes of one claim code, a fee list row under an older name,
# hand-set list flags, a table and a view named like the program's own), so that the boxes take
# their other branches too. Each stop is started again the same day and the next day; each file
# of the data folder the run reads is taken away and put back; the runner's box pairs are
# ticked again (check-kills' --days both --missing --again). Each restart must leave the rows
# and the schema of the unstopped run (or of one run over the same inputs), and the site's
# tables and views named like the program's own as they were, none of the program's left.
#   scripts/sweep-kills.sh [--every N | --stops M] [--days same|next|both] [--plan FILE]
#                          [BUILD_DIR] [WORK_DIR] [NAME...]
# N: a stop after every N-th statement (default 1: after each); M: about M stops a run, spread
# evenly; --days: the restarts' days (default both). NAME picks entries by their first word
# (One20110101, VIX_TOOL_201001_02, b201002_01, 20111001_patch, ZOD_EDURER,
# VIXFIELDADD+chkSang2011). FILE gives entries stops of their own, a line an entry: its name
# and check-kills' --every N or --stops M, and --from K ("One20110101 --every 1"; lines that
# begin with "#" are passed over); the other entries take N or M. The entries run one after
# another, the stops of each CHECK_KILLS_JOBS (default 4) at a time. It ends with the table of
# the sweeps, one line an entry (a count of restarts as "converged/all", "-" where none):
#   NAME | statements | stops | next day | missing files | boxes again | converged
# and keeps in WORK_DIR/sweep/NAME the site copies of the runs that differ.
# exit status: 0 every restart converged, 1 one did not (or a run failed), 2 wrong use
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"
spread=--every
count=1
days=both
plan=
while [ $# -gt 0 ]; do
    case "$1" in
        --every|--stops)
            [ $# -ge 2 ] || vix_wrong_use "$1 takes a number"
            case "$2" in ''|*[!0-9]*|0*) vix_wrong_use "$1 takes a number from 1, not '$2'" ;; esac
            spread=$1 count=$2
            shift 2 ;;
        --days)
            case "${2:-}" in same|next|both) days=$2 ;; *) vix_wrong_use "--days takes same, next or both" ;; esac
            shift 2 ;;
        --plan)
            [ $# -ge 2 ] && [ -f "$2" ] || vix_wrong_use "--plan takes a file"
            plan=$(grep -v '^[[:space:]]*\(#\|$\)' "$2" || true)
            shift 2 ;;
        *) break ;;
    esac
done
vix_options 1000 "$@"
# The runs with boxes ticked by hand: the name (ROLE+BOX...), the release of its site; for a box
# ticked again, the first box's data file, the data file of another box that is taken away,
# and the line added to the first box's file (check-kills --again). The V-code box and the
# disease box are runs dated by their day; the fee conversion renames own codes.
ticked='VIXFIELDADD+chk_VCode200905 201101
VIXFIELDADD+chkSang2011 201101
VIXFIELDADD+chkSpeccode+chkSang2011 201101 specode.dat ysang2011.dat "JT999","1","1","특정내역 기재형식","특정기호","예시",,"설명"
VIXFIELDADD+chkPost+chkVCode2011 201101 post.dat vcode201101.dat 4,"999999","서울","종로구","시험동","1~9"
VIXFIELDADD+chkKocesCard+chkNanchiSang2010 201101 cardoffice.dat hnanchisang2010.dat "99","시험카드"
ZOD_EDURER+ChkYSuga 201001'
# The entries: name, release of its site, the runs it waits for (as in VIX_TOOLS).
entries=$({
    for pair in $VIX_BUNDLES; do echo "${pair#*:} ${pair%%:*} -"; done
    echo "$VIX_TOOLS" | awk '{ print $1, $2, $4 }'
    echo "20111001_patch 201110 -"
    echo "ZOD_EDURER 201111 -"
    echo "$ticked" | awk '{ print $1, $2, "-" }'
})
vix_names "$entries" "of the sweep (a bundle's button, a tool of the tool list, 20111001_patch, ZOD_EDURER or ROLE+BOX...)" "$@"
# A plan's line: an entry, then its spread (checked here, before any site is made).
echo "$plan" | while read -r name options; do
    [ -n "$name" ] || continue
    vix_names "$entries" "of the sweep (in the plan)" - - "$name"
    set -- $options
    [ $# -gt 0 ] || vix_wrong_use "the plan gives $name no stops"
    while [ $# -gt 0 ]; do
        case "$1:${2:-}" in
            --every:[1-9]*|--stops:[1-9]*|--from:[1-9]*)
                case "$2" in *[!0-9]*) vix_wrong_use "the plan's $1 for $name takes a number, not '$2'" ;; esac
                shift 2 ;;
            *) vix_wrong_use "the plan's line for $name: '$options' (--every N, --stops M, --from K)" ;;
        esac
    done
done || exit 2
vix_dirs "${1:-}" "${2:-}"
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
# Each entry's place in the whole list chooses the block of kills_rows.sql it takes.
entries=$(echo "$entries" | awk '{ print $0, (NR - 1) % 4 }')
if [ $# -gt 0 ]; then
    entries=$(echo "$entries" | while read -r name rest; do
        case " $* " in *" $name "*) echo "$name $rest" ;; esac
    done)
fi
export QT_QPA_PLATFORM=offscreen
unset TAVIX_DB_PASSWORD TAVIX_UI_SCRIPT TAVIX_STATEMENT_LOG || true
say() { echo "sweep-kills: $*"; }
mkdir -p "$work/sites" "$work/sweep"

# The demo site of a release, made once from the latest one made before it.
release_site() {
    [ ! -f "$work/sites/$1/.demo-site" ] || [ "$(tail -n 1 "$work/sites/$1/.demo-site")" != ready ] || return 0
    rm -rf "$work/sites/$1"
    earlier=
    for d in "$work"/sites/*; do
        if [ -f "$d/.demo-site" ] && [ "$(tail -n 1 "$d/.demo-site")" = ready ] && [ "${d##*/}" -lt "$1" ]; then
            earlier=$d
        fi
    done
    VIX_BUILD_DIR="$build" "$here/scripts/make-demo-site.sh" --release "$1" ${earlier:+--from "$earlier"} \
        "$work/sites/$1" > "$work/sites/$1.log" 2>&1
}

# prepare NAME RELEASE NEEDS BLOCK: WORK_DIR/sweep/NAME/site, a copy of the release's site with
# the runs NAME waits for done and the rows added (of the blocks "-- like ours N", BLOCK's).
prepare() {
    dir="$work/sweep/$1"
    rm -rf "$dir"; mkdir -p "$dir/needs"
    cp -a "$work/sites/$2/." "$dir/site/"
    (
        export TAVIX_DRIVE_C="$dir/site/c" TAVIX_DB_PASSWORD_FILE="$dir/site/password"
        . "$dir/site/settings.sh"
        needs=$3
        if [ "$needs" = march ]; then
            vix_march "$dir/site/c/Tavix/Db/Data"
            needs=ZOD_EDURER
        fi
        for need in $(echo "$needs" | tr , ' '); do
            [ "$need" != - ] || continue
            vix_start "$dir/needs" "$need" "-$need"
            [ "$rc" -eq 0 ] || { say "$1: $need, run first, ended with exit code $rc"; exit 1; }
        done
        # Each statement alone: one a release cannot take is passed over.
        awk -v dir="$dir/needs" -v keep="$4" '
            /^-- like ours [0-9]/ { block = $4 + 0; next }
            /^--/ { next }
            { s = s $0 "\n" }
            /^go$/ {
                if (block == "" || block == keep) { f = sprintf("%s/row-%03d.sql", dir, ++n); printf "%s", s > f; close(f) }
                s = ""
            }' "$here/tests/fixtures/kills_rows.sql"
        for f in "$dir"/needs/row-*.sql; do vix_sql < "$f" > /dev/null 2>&1 || true; done
    )
}

# value NAME: a value of the summary check-kills left.
value() { sed -n "s/^$1=//p" "$work/sweep/$name/kills/summary" 2>/dev/null; }
# of DONE ALL: "DONE/ALL", or "-" for a check not made.
of() { case "$1:$2" in -:*|*:-|:*|*:) echo - ;; *) echo "$1/$2" ;; esac; }

: > "$work/table"
echo "$entries" | while read -r name release needs block; do
    release_site "$release"
    if ! prepare "$name" "$release" "$needs" "$block"; then
        echo "$name | - | - | - | - | - | site not made" >> "$work/table"
        continue
    fi
    case "$name" in
        Btn_*|One*) role="--role SONECLICK20111001 --click $name" ;;
        b*) role="--role VIXFIELDADD --click $name" ;;
        *) role="--role $name" ;;
    esac
    options="$spread $count"
    planned=$(echo "$plan" | awk -v n="$name" '$1 == n { $1 = ""; print; exit }')
    [ -z "$planned" ] || options=$planned
    again=$(echo "$ticked" | awk -v n="$name" '$1 == n && NF > 2 { $1 = ""; $2 = ""; sub(/^ +/, ""); print }')
    rm -f "$work/sweep/$name/kills/summary"
    st=0
    # shellcheck disable=SC2086
    "$here/scripts/check-kills.sh" $options --days "$days" --missing $role ${again:+--again "$again"} \
        --site "$work/sweep/$name/site" "$build" "$work/sweep/$name/kills" > "$work/sweep/$name/report" 2>&1 || st=$?
    if [ ! -s "$work/sweep/$name/kills/summary" ]; then
        line="$name | - | - | - | - | - | $(tail -n 1 "$work/sweep/$name/report")"
    else
        files=$(value files) unneeded=$(value unneeded)
        if [ "$files" != - ]; then
            files="$(( $(value files_ok) + unneeded ))/$files"
            [ "$unneeded" -eq 0 ] || files="$files ($unneeded not needed)"
        fi
        line="$name | $(value statements) | $(of "$(value same)" "$(value stops)") | $(of "$(value next)" "$(value stops)") | $files | $(value again) | $([ "$st" -eq 0 ] && echo yes || echo no)"
    fi
    echo "$line" >> "$work/table"
    grep -v '^check-kills: ' "$work/sweep/$name/report" | head -n 40 >&2 || true
    echo "$line"
done
echo "NAME | statements | stops | next day | missing files | boxes again | converged"
cat "$work/table"
awk -F' [|] ' '$7 != "yes" { bad = 1 } END { exit bad }' "$work/table"

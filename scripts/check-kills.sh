#!/bin/sh
# A role stopped as it runs, then started again, each stop on a copy of a demo site: the restart
# must end with exit code 0, no error box and no work left undone, and leave every row of every
# table, and the schema, as the role's unstopped run leaves them. A stop comes right after the
# statement it follows has been carried out; every EVERY-th statement of the unstopped run is one,
# by SIGKILL and, at every other point, by SIGTERM.
# Compared as check-rerun compares: NULL told from the empty text; the run log's time stamps
# only as set, empty or NULL, and its rows without their sequence numbers (a restart may record
# itself in a row of its own). After every run that ended well, the tables and views named like
# the program's own (utilmngr_...) must be as the site had them: the site's own unchanged, none
# of the program's left behind. A run without a run-log row has ended once it dropped its own
# table (utilmngr_run_<hex>; the build before: once its marks in utilmngr_done were gone), only
# reads after it: its stops end there.
#   scripts/check-kills.sh [--every N | --stops M] [--from K] [--days same|next|both] [--missing]
#                          [--role ROLE] [--click BUTTON] [--again 'FILE GONE LINE']
#                          [--site DIR] [BUILD_DIR] [WORK_DIR]
# ROLE is the name the program is started under, every question answered "yes" (default
# VIX_TOOL_201001_01): a dated tool, VIXDIRECT, DURLIB, 20111001_patch, ZOD_EDURER (its drug
# boxes ticked by hand); with --click, the button its UI script clicks: a bundle in the one-click
# role (--role SONECLICK20111001 --click One20110101: the line "click One20110101") or a tool's
# button in the main window (--role VIXFIELDADD --click b201002_01); ROLE+BOX+...: the runner
# (VIXFIELDADD) or the unit-price conversion (ZOD_EDURER) with those boxes ticked and its run
# button clicked (VIXFIELDADD+chkSpeccode+chkSang2011, ZOD_EDURER+ChkYSuga).
# --site DIR: a demo site made by scripts/make-demo-site.sh (rows may have been added to it),
# copied for every run and started with its settings (DIR/settings.sh). Without it a demo site is
# made at the release of the role (or bundle, or tool button) in the lists of site-lib.sh.
# N defaults to 10 (1: a stop after every statement); --stops M spreads about M stops evenly over
# the unstopped run's statements instead; K, the first stop, defaults to N.
# --days: each stop started again the same day (the default), the next day (the program under a
# clock a day on, libfaketime), or both, each from a copy of the stopped run. A restart the next
# day must leave what the unstopped run of the first day left; where the stopped run had not yet
# opened its run-log row, also what an unstopped run of the next day leaves will do.
# --missing: every file of the site's data folder that the unstopped run reads (traced with
# strace) is taken away on a copy of the site: the run must end with exit code 5 naming the file
# on stderr, and started again with the file back, end as the unstopped run; or end with 0 and
# leave what the unstopped run leaves (the run does not need the file). A price list the run
# looks for in the folder (the newest yyaka20*, ynsuga20*, dur20*, ...) may end with 0 and leave
# its list undone: started again with the file back, the run must end as the unstopped run.
# --again 'FILE GONE LINE': with ROLE+A+B..., a box ticked again: on a copy of the site without
# the data file GONE the boxes end with exit code 5 naming it; then LINE is added to the data
# file FILE and box A is ticked alone the same day: it must end well and leave what one start
# of the boxes leaves on the site without GONE and with the line added (the line's code in its
# rows), but for that start's run-log row, left open.
# The stops and files run CHECK_KILLS_JOBS (default 4) at a time; the site copies of the first
# CHECK_KILLS_KEEP (default 20) runs that differ stay in WORK_DIR. The last line sums up:
#   check-kills: NAME: S statements, P stops (every N), C converged[ (same day X, next day Y)]
#                [; F files taken away, G as they should (U not needed)][; boxes again: R]
# and WORK_DIR/summary holds the same, a key=value a line.
# exit status: 0 all checks passed, 1 a check failed, 2 wrong use (nothing done)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1

# kills_state DIR: the rows and the schema the comparison reads, in DIR/rows.csv and
# DIR/schema.csv, and the objects named like the program's own in DIR/objects.csv, of the
# database of $TAVIX_DRIVE_C.
kills_state() {
    vix_marked_rows | awk -F, -v OFS=, '/^utilmngr[|]/ { $3 = "" } { print }' | LC_ALL=C sort -u > "$1/rows.csv"
    vix_schema > "$1/schema.csv"
    kills_objects > "$1/objects.csv"
}

# kills_objects: the tables and views named like the program's own tables (utilmngr_...), each
# with its kind, view text, columns and rows.
kills_objects() {
    vix_sql <<'SQL'
SELECT table_name, table_type, view_def FROM systable WHERE table_name LIKE 'utilmngr_%' ORDER BY table_name
go
SELECT tname, colno, cname, coltype, length, nulls, default_value FROM syscolumns
WHERE tname LIKE 'utilmngr_%' ORDER BY tname, colno
go
SQL
    # shellcheck disable=SC2046
    set -- $(printf "SELECT table_name FROM systable WHERE table_name LIKE 'utilmngr_%%' AND table_type = 'BASE'\ngo\n" |
        vix_sql | sed 1d)
    [ $# -eq 0 ] || vix_rows "$@"
}

# kills_names: the names of the tables and views named like the program's own.
kills_names() {
    printf "SELECT table_name FROM systable WHERE table_name LIKE 'utilmngr_%%'\ngo\n" | vix_sql | sed 1d | LC_ALL=C sort
}

# kills_runs: the keys of the run log's rows of $TAVIX_DRIVE_C.
kills_runs() { printf 'SELECT one_verdate, one_vergubun, one_verseq FROM utilmngr\ngo\n' | vix_sql | LC_ALL=C sort; }

# kills_kept_days: the kinds of the rows of a runner (10) or a price run (30) within a run whose
# day the stopped start kept in the run's own table before it wrote the row: the restart dates
# them by that day, as the run that never stopped did.
kills_kept_days() {
    for table in $(printf "SELECT tname FROM syscolumns WHERE cname = 'kpt_step' AND tname LIKE 'utilmngr_run_%%'\ngo\n" | vix_sql | sed 1d); do
        printf "SELECT kpt_step FROM %s WHERE kpt_key = '' AND kpt_value = '%s'\ngo\n" "$table" "$today" | vix_sql | sed 1d
    done | awk '/^day of the runner.s row/ { print 10 } /^day of the price run.s row/ { print 30 }' | LC_ALL=C sort -u | tr '\n' ' '
}

# use DIR: the site copy in DIR is the one the next start and read take.
use() { export TAVIX_DRIVE_C="$1/c" TAVIX_DB_PASSWORD_FILE="$1/password"; }

# next_day: the programs started from here on run under a clock a day on.
next_day() {
    export LD_PRELOAD="$faketime_lib${LD_PRELOAD:+:$LD_PRELOAD}" FAKETIME=+1d NO_FAKE_STAT=1 \
        FAKETIME_DONT_FAKE_MONOTONIC=1
}

# ended_badly DIR TAG: the start of vix_start's TAG in DIR did not end well ($rc not 0, an
# error box or work left undone); prints how it ended.
ended_badly() {
    if [ "$rc" -ne 0 ] || grep -q '^box error\|이 끝나지 않았습니다' "$1/script$2.log"; then
        echo "exit code $rc$(grep -m 1 '^box error\|이 끝나지 않았습니다' "$1/script$2.log" | sed 's/^/: /')"
        return 0
    fi
    return 1
}

# kills_check DIR WHAT REF...: the rows and schema of the site in DIR (read here) must be those
# of one of the runs REF (folders with rows.csv and schema.csv), a difference shown against the
# first; the objects named like the program's own as the site had them. Prints what differs,
# headed by WHAT; status 1 then.
kills_check() {
    check_dir=$1 check_what=$2
    shift 2
    kills_state "$check_dir"
    check_ok=1
    for ref in "$@"; do
        if cmp -s "$ref/rows.csv" "$check_dir/rows.csv" && cmp -s "$ref/schema.csv" "$check_dir/schema.csv"; then
            check_ok=0
            break
        fi
    done
    if [ "$check_ok" -ne 0 ]; then
        case "${1##*/}" in
            plain) than="the unstopped run" ;;
            plain-next) than="the unstopped run of the next day" ;;
            *-ref|*-ref-*) than="the reference run ($1)" ;;
        esac
        for kind in rows schema; do
            diff -u "$1/$kind.csv" "$check_dir/$kind.csv" > "$check_dir/$kind.diff" && continue
            echo "$check_what left other $kind than $than:
$(grep '^[-+][^-+]' "$check_dir/$kind.diff" | head -n 20)"
        done
    fi
    if ! diff -u "$work/objects-before.csv" "$check_dir/objects.csv" > "$check_dir/objects.diff"; then
        check_ok=1
        echo "$check_what left the tables and views named like the program's own otherwise than the site had them:
$(grep '^[-+][^-+]' "$check_dir/objects.diff" | head -n 20)"
    fi
    return "$check_ok"
}

# kept DIR...: the site copies of a run that differs stay for a look, the first
# CHECK_KILLS_KEEP (default 20) of a check; the later ones go, their reports staying.
kept() {
    mkdir -p "$work/kept"
    if [ "$(find "$work/kept" -type f | wc -l)" -lt "${CHECK_KILLS_KEEP:-20}" ]; then
        for d in "$@"; do : > "$work/kept/${d##*/}"; done
    else
        rm -rf "$@"
    fi
}

# result LINE: a line of the job's outcome ("same ok", "next failed", "file unneeded", ...).
result() { echo "$1" >> "$work/result-$job"; }

# finish DIR TAG KIND WHAT REF...: the start TAG in DIR must have ended well and left what one
# of the runs REF left; records "KIND ok" (the copy goes) or "KIND failed" (it may stay).
finish() {
    fdir=$1 ftag=$2 fkind=$3 fwhat=$4
    shift 4
    if how=$(ended_badly "$fdir" "$ftag"); then
        echo "$fwhat ended with $how"
    elif kills_check "$fdir" "$fwhat" "$@"; then
        result "$fkind ok"
        rm -rf "$fdir"
        return
    fi
    result "$fkind failed"
    kept "$fdir"
}

# restart DIR DAY WHAT REF...: the role started again in DIR, the same day or the next (DAY),
# must end well and leave what one of the runs REF left.
restart() {
    rdir=$1 day=$2 rwhat=$3
    shift 3
    use "$rdir"
    (
        [ "$day" = same ] || next_day
        vix_start "$rdir" "$name" -again
        exit "$rc"
    ) && rc=0 || rc=$?
    finish "$rdir" -again "$day" "$rwhat: the restart" "$@"
}

# One stop (--job p-K): stopped after the K-th statement, then started again on each day asked.
point() {
    k=$1
    dir="$work/stop-$k"
    rm -rf "$dir" "$dir-next" "$dir-ref-plain" "$dir-ref-plain-next"; mkdir -p "$dir"
    cp -a "$work/site/." "$dir/"
    use "$dir"
    signal=KILL
    [ $(( k / every % 2 )) -eq 0 ] || signal=TERM
    (
        export LD_PRELOAD="$shim" VIX_KILL_AFTER="$k" VIX_KILL_SIGNAL="$signal" TAVIX_STATEMENT_LOG="$dir/statements.log"
        vix_start "$dir" "$name" -stopped
        exit "$rc"
    ) 2> /dev/null && rc=0 || rc=$?   # the shell's word on the kill aside
    what="stop after statement $k (SIG$signal)"
    case "$signal:$rc" in
        KILL:137|TERM:143) ;;
        *) echo "$what: the stopped run ended with exit code $rc"
           for day in $days; do result "$day failed"; done
           kept "$dir"
           return ;;
    esac
    # A run dated by its day that the stopped start had opened a run-log row for (the run itself,
    # or a price run or runner within it), or whose day it had kept, goes on under that day the
    # next day; one it had not begins then, as in the unstopped run of the next day. The other
    # tables as either unstopped run left them.
    refs_next=
    case " $days " in *" next "*)
        # The kinds of the rows of today the stopped start added.
        opened=" $(kills_runs | LC_ALL=C comm -13 "$work/site-runs.txt" - | awk -F, -v today="$today" '$1 == today { print $2 }' | tr '\n' ' ') $(kills_kept_days) "
        for plain in plain plain-next; do
            mkdir -p "$dir-ref-$plain"
            awk -F, -v OFS=, -v today="$today" -v tomorrow="$tomorrow" -v opened="$opened" '
                /^utilmngr[|]/ && substr($1, 10) == tomorrow && index(opened, " " $2 " ") { $1 = "utilmngr|" today }
                /^utilmngr[|]/ { print }' "$work/plain-next/rows.csv" > "$dir-ref-$plain/rows.csv"
            grep -v '^utilmngr[|]' "$work/$plain/rows.csv" >> "$dir-ref-$plain/rows.csv" || true
            LC_ALL=C sort -u -o "$dir-ref-$plain/rows.csv" "$dir-ref-$plain/rows.csv"
            cp "$work/$plain/schema.csv" "$dir-ref-$plain/"
            refs_next="$refs_next $dir-ref-$plain"
        done ;;
    esac
    case " $days " in *" next "*) mkdir -p "$dir-next"; cp -a "$dir/." "$dir-next/" ;; esac
    case " $days " in *" same "*) restart "$dir" same "$what" "$work/plain" ;; esac
    # shellcheck disable=SC2086
    case " $days " in *" next "*) restart "$dir-next" next "$what, started again the next day" $refs_next ;; esac
    [ -d "$dir-next" ] || rm -rf "$dir-ref-plain" "$dir-ref-plain-next"
}

# One file taken away (--job f-N: the N-th file of WORK_DIR/files).
missing() {
    file=$(sed -n "$1p" "$work/files")
    dir="$work/missing-$1"
    rm -rf "$dir"; mkdir -p "$dir/away"
    cp -a "$work/site/." "$dir/"
    use "$dir"
    mv "$dir/$data/$file" "$dir/away/"
    what="without $data/$file"
    vix_start "$dir" "$name" -missing
    if [ "$rc" -eq 0 ] && ! grep -q '^box error' "$dir/script-missing.log"; then
        # Not needed: then the run is the unstopped one.
        if kills_check "$dir" "$what: the run ended with exit code 0 but" "$work/plain" > "$dir/check-missing"; then
            echo "$what: not needed (exit code 0, the rows of the unstopped run)"
            result "file unneeded"
            rm -rf "$dir"
        elif price_list "$file"; then
            # A price list is looked for in the folder, and one not there is no work of the run:
            # only the tables it fills are left otherwise, and with it back the next start (a
            # run of its own, converting again what its boxes ask) fills them as the unstopped
            # run did.
            tables=$( (diff "$work/plain/rows.csv" "$dir/rows.csv"; diff "$work/plain/schema.csv" "$dir/schema.csv") |
                sed -n 's/^[<>] \([^|,]*\)[|,].*/\1/p' | LC_ALL=C sort -u)
            mv "$dir/away/$file" "$dir/$data/"
            vix_start "$dir" "$name" -back
            if how=$(ended_badly "$dir" -back); then
                echo "$what, then with it back: the second start ended with $how"
                result "file failed"
                kept "$dir"
                return
            fi
            kills_state "$dir"
            for t in $tables; do
                for kind in rows schema; do
                    grep "^$t[|,]" "$work/plain/$kind.csv" > "$dir/plain-$t.$kind" || true
                    grep "^$t[|,]" "$dir/$kind.csv" > "$dir/back-$t.$kind" || true
                    cmp -s "$dir/plain-$t.$kind" "$dir/back-$t.$kind" && continue
                    echo "$what, then with it back: the second start left other $kind of $t than the unstopped run:
$(diff "$dir/plain-$t.$kind" "$dir/back-$t.$kind" | grep '^[<>]' | head -n 20)"
                    result "file failed"
                    kept "$dir"
                    return
                done
            done
            echo "$what: a price list looked for, not asked for: exit code 0 without it, only $(echo $tables) left otherwise; with it back, filled as the unstopped run fills it"
            result "file ok"
            rm -rf "$dir"
        else
            cat "$dir/check-missing"
            result "file failed"
        fi
        return
    fi
    if [ "$rc" -ne 5 ] || grep -q '^box error' "$dir/script-missing.log"; then
        echo "$what: the run ended with exit code $rc$(grep -m 1 '^box error' "$dir/script-missing.log" | sed 's/^/: /'), not 5"
        result "file failed"
        return
    fi
    if ! names_file "$file" "$dir/out-missing"; then
        echo "$what: the run ended with exit code 5, its stderr naming no $file: $(tail -n 1 "$dir/out-missing")"
        result "file failed"
        return
    fi
    mv "$dir/away/$file" "$dir/$data/"
    vix_start "$dir" "$name" -back
    finish "$dir" -back file "$what, then with it back: the second start" "$work/plain"
}

# price_list FILE: FILE is one of the price lists a run looks for in the data folder by its
# first letters (the newest of each kind); one missing is left unticked, not refused.
price_list() {
    case "$(echo "$1" | tr '[:upper:]' '[:lower:]')" in
        yyaka20*|yyakabi20*|tmp_yyaka20*|ynsuga20*|ybsuga20*|yhsuga20*|tmp_ynsuga20*|tmp_ybsuga20*|\
            tmp_yhsuga20*|yijaerye20*|dur20*|yakdouble20*) return 0 ;;
    esac
    return 1
}

# names_file FILE OUT: the output OUT names the file FILE, or a pattern of names it fits
# (tmp_ybsuga20*.dat), ignoring case.
names_file() {
    grep -qiF "$1" "$2" && return 0
    set -f
    for pattern in $(grep -o '[A-Za-z0-9_.?-]*[*?][A-Za-z0-9_.*?-]*' "$2" | tr '[:upper:]' '[:lower:]' | LC_ALL=C sort -u); do
        # shellcheck disable=SC2254
        case "$(echo "$1" | tr '[:upper:]' '[:lower:]')" in $pattern) set +f; return 0 ;; esac
    done
    set +f
    return 1
}

# add_line FILE LINE: LINE added to the data file FILE as its last line, in the file's encoding
# (UTF-8, else CP949) and line ending.
add_line() {
    cr=
    ! head -n 1 "$1" | grep -q "$(printf '\r')" || cr=$(printf '\r')
    [ ! -s "$1" ] || [ -z "$(tail -c 1 "$1")" ] || printf '%s\n' "$cr" >> "$1"
    if iconv -f UTF-8 -t UTF-8 "$1" > /dev/null 2>&1; then
        printf '%s%s\n' "$2" "$cr" >> "$1"
    else
        printf '%s%s\n' "$2" "$cr" | iconv -f UTF-8 -t CP949 >> "$1"
    fi
}

# A box ticked again (--job a): the boxes without GONE (exit code 5), then FILE changed and the
# first box ticked alone. The reference is one start of the boxes over the site with FILE
# changed and without GONE: the same work of the other boxes done before they found GONE
# missing, the first box's over the changed file; its run-log row stays open.
again() {
    IFS=' ' read -r afile agone aline < "$work/again-args"
    alone="${name%%+*}+$(echo "${name#*+}" | cut -d+ -f1)"
    dir="$work/again" ref="$work/again-ref"
    rm -rf "$dir" "$ref"
    for d in "$dir" "$ref"; do
        mkdir -p "$d/away"
        cp -a "$work/site/." "$d/"
        mv "$d/$data/$agone" "$d/away/"
    done
    add_line "$ref/$data/$afile" "$aline"
    for d in "$dir" "$ref"; do
        use "$d"
        vix_start "$d" "$name" -both
        if [ "$rc" -ne 5 ] || ! names_file "$agone" "$d/out-both"; then
            echo "again: $name without $agone ended with exit code $rc, not 5 naming $agone: $(tail -n 1 "$d/out-both")"
            result "again failed"
            return
        fi
    done
    kills_state "$ref"
    code=$(echo "$aline" | cut -d, -f1 | tr -d '"')
    if ! grep -v '^utilmngr' "$ref/rows.csv" | grep -qF "$code"; then
        echo "again: $name with the line added to $afile left no row holding $code"
        result "again failed"
        return
    fi
    # The start of the first box alone ends the run: the reference's row with its end stamp, and
    # without the tables the run keeps for itself until it ends.
    ours=" $(kills_names | LC_ALL=C comm -13 "$work/site-names.txt" - | tr '\n' ' ') "
    awk -F, -v OFS=, -v ours="$ours" '{ split($0, t, /[|,]/) } index(ours, " " t[1] " ") { next }
        /^utilmngr[|]/ && $6 == "null" { $6 = "set" } { print }' "$ref/rows.csv" > "$ref/rows.ended"
    awk -F, -v ours="$ours" '!index(ours, " " $1 " ")' "$ref/schema.csv" > "$ref/schema.ended"
    mv "$ref/rows.ended" "$ref/rows.csv"
    mv "$ref/schema.ended" "$ref/schema.csv"
    use "$dir"
    add_line "$dir/$data/$afile" "$aline"
    vix_start "$dir" "$alone" -alone
    finish "$dir" -alone again "again: $alone ticked alone after $name left work undone, $afile with a line added," "$ref"
    [ -d "$dir" ] || rm -rf "$ref"
}

# One job of the list, started by this script (--job ID WORK_DIR): the settings are in
# WORK_DIR/setup.
if [ "${1:-}" = --job ]; then
    job=$2 work=$3
    . "$work/setup"
    . "$work/site/settings.sh"
    export QT_QPA_PLATFORM=offscreen
    rm -f "$work/result-$job"
    case "$job" in
        p-*) point "${job#p-}" ;;
        f-*) missing "${job#f-}" ;;
        a) again ;;
    esac
    exit 0
fi

every=10
stops=
from=
days=same
files=no
again=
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
        --days)
            case "${2:-}" in same|next) days=$2 ;; both) days="same next" ;; *) vix_wrong_use "--days takes same, next or both" ;; esac
            shift 2 ;;
        --missing) files=yes; shift ;;
        --role|--click|--site|--again)
            [ $# -ge 2 ] && [ -n "$2" ] || vix_wrong_use "$1 takes a value"
            case "$1" in --role) role=$2 ;; --click) click=$2 ;; --site) site_dir=$2 ;; --again) again=$2 ;; esac
            shift 2 ;;
        *) break ;;
    esac
done
vix_options 2 "$@"
# The name vix_start starts: a role, or the button it clicks in the role that has it, or the
# role with its boxes.
case "$role:$click" in
    SONECLICK20111001:Btn_*|SONECLICK20111001:One*|VIXFIELDADD:b*) name=$click ;;
    VIXFIELDADD+chk*:|ZOD_EDURER+*:)
        case "$role" in *[!A-Za-z0-9_+]*|*+|*++*) vix_wrong_use "--role takes ROLE+BOX+..., not '$role'" ;; esac
        name=$role ;;
    *:) case "$role" in
            *[!A-Za-z0-9_]*) vix_wrong_use "--role takes a role's name, not '$role'" ;;
            SONECLICK20111001|VIXFIELDADD) vix_wrong_use "$role needs --click BUTTON" ;;
            Btn_*|One*|b*) vix_wrong_use "'$role' is a button: --role SONECLICK20111001 or VIXFIELDADD --click $role" ;;
        esac
        name=$role ;;
    *) vix_wrong_use "--click $click goes with --role SONECLICK20111001 (a bundle) or VIXFIELDADD (a tool's button b...)" ;;
esac
if [ -n "$again" ]; then
    case "$name" in *+*+*) ;; *) vix_wrong_use "--again takes a role with two boxes or more (VIXFIELDADD+A+B)" ;; esac
    afile=${again%% *} arest=${again#* }
    agone=${arest%% *} aline=${arest#* }
    case "$afile/$agone" in
        */*/*|*" "*|/*|*/) vix_wrong_use "--again takes 'FILE GONE LINE': two file names of the data folder and a line" ;;
    esac
    [ "$afile" != "$again" ] && [ "$agone" != "$arest" ] && [ -n "$aline" ] ||
        vix_wrong_use "--again takes 'FILE GONE LINE': two file names of the data folder and a line"
fi
case " $days " in *" next "*)
    [ -f "$faketime_lib" ] || vix_wrong_use "--days $days needs libfaketime ($faketime_lib; scripts/install-deps.sh)" ;;
esac
[ "$files" = no ] || command -v strace > /dev/null || vix_wrong_use "--missing needs strace (scripts/install-deps.sh)"
# data_of DIR: the data folder of the site in DIR, as the program finds it (each part matched
# ignoring case).
data_of() {
    data_dir=$(cd "$1" && find c -maxdepth 3 -ipath c/tavix/db/data -type d | head -n 1)
    echo "${data_dir:-c/Tavix/Db/Data}"
}
if [ -n "$site_dir" ]; then
    [ -f "$site_dir/.demo-site" ] && [ "$(tail -n 1 "$site_dir/.demo-site")" = ready ] ||
        vix_wrong_use "$site_dir is no finished demo site (scripts/make-demo-site.sh)"
    site_dir=$(cd "$site_dir" && pwd)
    if [ -n "$again" ]; then
        for f in "$afile" "$agone"; do
            [ -f "$site_dir/$(data_of "$site_dir")/$f" ] || vix_wrong_use "--again: the site has no $(data_of "$site_dir")/$f"
        done
    fi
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
unset TAVIX_DB_PASSWORD TAVIX_UI_SCRIPT TAVIX_STATEMENT_LOG LD_PRELOAD FAKETIME || true
what=$name
[ -z "$click" ] || what="$role $click"
say() { echo "check-kills: $*"; }
today=$(date +%Y%m%d)
tomorrow=$(date -d tomorrow +%Y%m%d)
case " $days " in *" next "*)
    if [ "$(next_day; date +%Y%m%d)" != "$tomorrow" ]; then
        say "$what: the clock a day on ($faketime_lib) gives $(next_day; date +%Y%m%d), not $tomorrow"
        exit 1
    fi ;;
esac

# The site, copied from the one given or made once at the release.
rm -rf "$work/site"
if [ -n "$site_dir" ]; then
    mkdir -p "$work/site"
    cp -a "$site_dir/." "$work/site/"
else
    VIX_BUILD_DIR="$build" "$here/scripts/make-demo-site.sh" --release "$release" "$work/site" > /dev/null
fi
. "$work/site/settings.sh"
data=$(data_of "$work/site")
[ -z "$again" ] || printf '%s\n' "$again" > "$work/again-args"

# The unstopped run, on a copy of its own: its statements count the points; traced, the files
# of the data folder it reads.
rm -rf "$work/plain" "$work/plain-next"; mkdir -p "$work/plain"
cp -a "$work/site/." "$work/plain/"
use "$work/plain"
kills_objects > "$work/objects-before.csv"
kills_runs > "$work/site-runs.txt"
kills_names > "$work/site-names.txt"
(
    export TAVIX_STATEMENT_LOG="$work/plain/statements.log"
    if [ "$files" = yes ]; then
        build=$build strace -f -qq -o "$work/plain/trace" -e trace=open,openat,stat,newfstatat,statx,access \
            sh -c '. "$1/scripts/site-lib.sh"; vix_start "$2" "$3" -plain; exit "$rc"' - "$here" "$work/plain" "$name"
    else
        vix_start "$work/plain" "$name" -plain
        exit "$rc"
    fi
) && rc=0 || rc=$?
if how=$(ended_badly "$work/plain" -plain); then
    say "$what: the unstopped run ended with $how"
    tail -n 3 "$work/plain/out-plain" >&2
    exit 1
fi
failed=0
if ! kills_check "$work/plain" "the unstopped run" "$work/plain" >&2; then failed=1; fi
total=$(wc -l < "$work/plain/statements.log")
# A run without a run-log row has ended once it dropped its own table, only reads after it (the
# build before: once its marks were gone): a stop after that is none of the run's, and the next
# start a run of its own. Its points end there.
end=$(awk -F'\t' '
    { s = tolower($4) }
    s ~ /^drop table ("?dba"?\.)?"?utilmngr_run_[0-9a-f]+"?$/ { at = NR; next }
    $4 ~ /^DELETE FROM utilmngr_done WHERE ond_run = / { at = NR; next }
    $4 ~ /^SELECT count\(\*\) AS n FROM utilmngr_done$/ || $4 ~ /^drop table utilmngr_done$/ { next }
    s ~ /^select[^a-z0-9_]/ { next }
    { at = 0 }
    END { print at + 0 }' "$work/plain/statements.log")
[ "$end" -gt 0 ] || end=$total
[ -z "$stops" ] || every=$(( end / stops > 1 ? end / stops : 1 ))

# The unstopped run of the next day: the rows of the runs a restart the next day begins afresh.
case " $days " in *" next "*)
    mkdir -p "$work/plain-next"
    cp -a "$work/site/." "$work/plain-next/"
    use "$work/plain-next"
    ( next_day; vix_start "$work/plain-next" "$name" -plain; exit "$rc" ) && rc=0 || rc=$?
    if how=$(ended_badly "$work/plain-next" -plain); then
        say "$what: the unstopped run of the next day ended with $how"
        exit 1
    fi
    kills_check "$work/plain-next" "the unstopped run of the next day" "$work/plain-next" >&2 || failed=1 ;;
esac

# The files of the data folder the unstopped run read.
: > "$work/files"
if [ "$files" = yes ]; then
    grep -o "\"$work/plain/$data/[^\"/]*\"" "$work/plain/trace" | tr -d '"' | sed 's,.*/,,' | LC_ALL=C sort -u |
        while IFS= read -r f; do [ ! -f "$work/site/$data/$f" ] || echo "$f"; done > "$work/files"
fi
printf 'build=%s\nname=%s\nevery=%s\nshim=%s\ndays="%s"\ndata=%s\ntoday=%s\ntomorrow=%s\n' \
    "$build" "$name" "$every" "$shim" "$days" "$data" "$today" "$tomorrow" > "$work/setup"

# The jobs, CHECK_KILLS_JOBS at a time, each reporting to its own file (those of an earlier
# check in WORK_DIR go first).
rm -rf "$work"/report-* "$work"/result-* "$work"/stop-* "$work"/missing-* "$work/again" "$work/again-ref" "$work/kept"
: > "$work/jobs"
k=${from:-$every}
while [ "$k" -lt "$end" ]; do echo "p-$k" >> "$work/jobs"; k=$((k + every)); done
n=0
while IFS= read -r f; do n=$((n + 1)); echo "f-$n" >> "$work/jobs"; done < "$work/files"
[ -z "$again" ] || echo a >> "$work/jobs"
# The job comes last, as an argument of its own: a replacement string would also be replaced
# inside the folders' names.
xargs -P "${CHECK_KILLS_JOBS:-4}" -n 1 sh -c '"$0" --job "$2" "$1" > "$1/report-$2" 2>&1' \
    "$here/scripts/check-kills.sh" "$work" < "$work/jobs" || true
# A job whose result lacks an outcome it was to give failed there; the reports of the jobs
# that failed go to stderr, the others' (a file not needed) to stdout.
count() { cat "$work"/result-"$1"* 2>/dev/null | grep -c "^$2\$" || true; }
while read -r j; do
    case "$j" in
        p-*) want=$days ;;
        f-*) want="file" ;;
        a) want=again ;;
    esac
    for w in $want; do
        grep -q "^$w " "$work/result-$j" 2>/dev/null && continue
        echo "$w failed" >> "$work/result-$j"
        echo "job $j ended without its outcome ($w)" >> "$work/report-$j"
    done
    if grep -q ' failed$' "$work/result-$j"; then
        cat "$work/report-$j" >&2
    else
        cat "$work/report-$j"
    fi
done < "$work/jobs"
points=$(grep -c '^p-' "$work/jobs" || true)
same=$(count p- 'same ok') next=$(count p- 'next ok')
both=0
for r in "$work"/result-p-*; do
    [ -e "$r" ] && ! grep -q failed "$r" && both=$((both + 1))
done
line="$what: $total statements, $points stops (every $every), $both converged"
case "$days" in
    next) line="$line (restarted the next day)" ;;
    "same next") line="$line (same day $same, next day $next)" ;;
esac
nfiles=$(wc -l < "$work/files")
files_ok=$(count f- 'file ok') unneeded=$(count f- 'file unneeded')
[ "$files" = no ] || line="$line; $nfiles files taken away, $((files_ok + unneeded)) as they should ($unneeded not needed)"
again_result=-
if [ -n "$again" ]; then
    again_result=differs
    [ "$(count a 'again ok')" -eq 0 ] || again_result=converged
    line="$line; boxes again: $again_result"
fi
case " $days " in *" same "*) ;; *) same=- ;; esac
case " $days " in *" next "*) ;; *) next=- ;; esac
[ "$files" = yes ] || { files_ok=-; unneeded=-; nfiles=-; }
printf 'statements=%s\nstops=%s\nconverged=%s\nsame=%s\nnext=%s\nfiles=%s\nfiles_ok=%s\nunneeded=%s\nagain=%s\n' \
    "$total" "$points" "$both" "$same" "$next" "$nfiles" "$files_ok" "$unneeded" "$again_result" > "$work/summary"
say "$line"
# A restart of the same day is one of the plain run's day.
[ "$(date +%Y%m%d)" = "$today" ] || { say "the check ran past midnight: the runs were not of one day; start it again"; exit 1; }
[ "$failed" -eq 0 ] && [ "$both" -eq "$points" ] && { [ "$files" = no ] || [ $((files_ok + unneeded)) -eq "$nfiles" ]; } &&
    [ "$again_result" != differs ]

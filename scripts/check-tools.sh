#!/bin/sh
# Every dated tool, the four 2010 preparation tools, the direct run and the DUR-list build, each
# started as a user starts it (its role name where it has one, its button in the main window
# otherwise) on a demo site at its release, that is with the bundles of its release and the
# earlier ones run, and with the site's settings (DIR/settings.sh of make-demo-site.sh).
# A tool that reads a release file or a setting is first started without it: it must end with
# exit code 5 (work left undone) and no error box, leave its run-log row without its end stamp
# and the table it would change as it was. Then it is started with the file back (the setting
# set) and again: each of these must end with 0, no error box, and its row with its end stamp.
#   scripts/check-tools.sh [BUILD_DIR] [WORK_DIR] [NAME...]
# NAME picks entries of the tool list (VIX_TOOLS in site-lib.sh) by their first field (b201002_01, VIX_TOOL_201102_02, ...).
# The sites are made once, each from the one of the release before it; then the entries run,
# CHECK_TOOLS_JOBS (default 4) at a time, each on a copy of its site in WORK_DIR/runs/NAME.
# exit status: 0 all checks passed, 1 a check failed, 2 wrong use (nothing done)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"
if [ "${1:-}" = --one ]; then   # one entry, started by this script: --one BUILD WORK NAME
    one=$4
    set -- "$2" "$3"
fi
vix_options 1000 "$@"
vix_names "$VIX_TOOLS" "of the tool list" "$@"
vix_dirs "${1:-}" "${2:-}"
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
mkdir -p "$work/sites"
export QT_QPA_PLATFORM=offscreen
unset TAVIX_DB_PASSWORD TAVIX_UI_SCRIPT || true

list=$VIX_TOOLS

site() {   # the demo site of a release, made once (from the latest earlier one made) and copied for each run
    [ ! -f "$work/sites/$1/.demo-site" ] || [ "$(tail -n 1 "$work/sites/$1/.demo-site")" != ready ] || return 0
    rm -rf "$work/sites/$1"
    earlier=
    for d in "$work"/sites/*; do
        r=${d##*/}
        if [ -f "$d/.demo-site" ] && [ "$(tail -n 1 "$d/.demo-site")" = ready ] && [ "$r" -lt "$1" ]; then earlier=$d; fi
    done
    TAVIX_DRIVE_C="$work/sites/$1/c" TAVIX_DB_PASSWORD_FILE="$work/sites/$1/password" \
        VIX_BUILD_DIR="$build" "$here/scripts/make-demo-site.sh" --release "$1" ${earlier:+--from "$earlier"} \
        "$work/sites/$1" > /dev/null
}

say() { echo "check-tools: $*"; }

ended() {   # date/kind: "ended", "open" or "none"
    printf "SELECT CASE WHEN one_acteddate IS NULL OR one_acteddate = '' THEN 'open' ELSE 'ended' END AS e FROM utilmngr WHERE one_verdate = '%s' AND one_vergubun = '%s'\ngo\n" \
        "${1%/*}" "${1#*/}" | vix_sql | sed -n 2p | grep . || echo none
}

# shellcheck disable=SC2046
tables() { vix_rows $(echo "$1" | tr , ' '); }   # the rows of the tables, in a stable order

start() {   # name, pass[, without]
    case "${3:-}" in
        env:*) vix_start "$run" "$1" "$2" "${3#env:}" ;;
        *) vix_start "$run" "$1" "$2" ;;
    esac
}

fail() { say "$name (start $pass): $*"; ok=0; }

check() {   # one entry of the list: name release row needs without watch
    name=$1 release=$2 row=$3 needs=$4 without=$5 watch=$6
    run="$work/runs/$name"
    rm -rf "$run"; mkdir -p "$run"
    cp -a "$work/sites/$release/." "$run/"
    export TAVIX_DRIVE_C="$run/c" TAVIX_DB_PASSWORD_FILE="$run/password"
    . "$run/settings.sh"
    data="$run/c/Tavix/Db/Data"
    ok=1
    pass=0
    if [ "$needs" = march ]; then
        vix_march "$data"
        needs=ZOD_EDURER
    fi
    for need in $(echo "$needs" | tr , ' '); do
        [ "$need" != - ] || continue
        start "$need" 0
        [ "$rc" -eq 0 ] || fail "$need, started first, ended with exit code $rc"
    done

    # Without its input: work left undone, its row open, nothing changed that it could not finish.
    passes="2 3"
    if [ "$without" != - ] && [ "$ok" -eq 1 ]; then
        passes="1 2 3"
        case "$without" in file:*) mkdir -p "$run/away"; mv "$data/${without#file:}" "$run/away/" ;; esac
        [ "$watch" = - ] || tables "$watch" > "$run/watch0"
        pass=1
        start "$name" 1 "$without"
        [ "$rc" -eq 5 ] || fail "exit code $rc without ${without#*:}, 5 expected"
        if grep -q '^box error' "$run/script1.log"; then fail "$(grep '^box error' "$run/script1.log" | head -1)"; fi
        grep -q '^box warning ok ".*이 끝나지 않았습니다\.' "$run/script1.log" || fail "no box naming the work left undone"
        grep -q 'left undone, not ready: ' "$run/out1" || fail "stderr does not name the work left undone"
        [ "$row" = - ] || [ "$(ended "$row")" = open ] || fail "run-log row $row: $(ended "$row"), open expected"
        if [ "$watch" != - ]; then
            tables "$watch" > "$run/watch1"
            diff -u "$run/watch0" "$run/watch1" > "$run/watch.diff" || fail "it changed $watch (see $run/watch.diff)"
        fi
        case "$without" in file:*) mv "$run/away/${without#file:}" "$data/" ;; esac
    fi

    # With its input, twice: the first does the work, the second is a plain second start.
    for pass in $passes; do
        [ "$ok" -eq 1 ] || break
        start "$name" $pass
        [ "$rc" -eq 0 ] || fail "exit code $rc"
        if grep -q '^box error\|이 끝나지 않았습니다' "$run/script$pass.log"; then
            fail "$(grep '^box error\|이 끝나지 않았습니다' "$run/script$pass.log" | head -1)"
        fi
        [ "$row" = - ] || [ "$(ended "$row")" = ended ] || fail "run-log row $row: $(ended "$row"), ended expected"
    done
    if [ "$ok" -eq 1 ]; then
        case "$passes" in
            "1 2 3") say "$name: without ${without#*:} leaves its row open and ends with 5; with it, ends well twice (site $release)" ;;
            *) say "$name: ends well twice on a site at $release" ;;
        esac
    fi
    [ "$ok" -eq 1 ]
}

if [ -n "${one:-}" ]; then
    line=$(echo "$list" | awk -v n="$one" '$1 == n')
    [ -n "$line" ] || { say "no entry $one"; exit 2; }
    # shellcheck disable=SC2086
    check $line
    exit
fi

picked=$(echo "$list" | while read -r name release rest; do
    if [ $# -gt 0 ]; then
        case " $* " in *" $name "*) ;; *) continue ;; esac
    fi
    echo "$name $release"
done)
[ -n "$picked" ] || { say "no entry of the list picked"; exit 2; }
for release in $(echo "$picked" | cut -d' ' -f2 | sort -u); do site "$release"; done
rc=0
echo "$picked" | cut -d' ' -f1 |
    xargs -P "${CHECK_TOOLS_JOBS:-4}" -n 1 sh -c '"$0" --one "$1" "$2" "$3" > "$2/$3.result" 2>&1 || touch "$2/$3.failed"' \
        "$here/scripts/check-tools.sh" "$build" "$work" || rc=1
for name in $(echo "$picked" | cut -d' ' -f1); do
    cat "$work/$name.result" 2>/dev/null || true
    if [ -e "$work/$name.failed" ] || [ ! -e "$work/$name.result" ]; then rc=1; fi
    rm -f "$work/$name.result" "$work/$name.failed"
done
exit $rc

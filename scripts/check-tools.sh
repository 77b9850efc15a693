#!/bin/sh
# Every dated tool, the four 2010 preparation tools, the direct run and the DUR-list build, each
# started as a user starts it (its role name where it has one, its button in the main window
# otherwise) on a demo site at its release, that is with the bundles of its release and the
# earlier ones run. Checks the exit code, that no error box was shown, and that the run wrote a
# run-log row with its end stamp; then starts it again and checks the same of the second run.
#   scripts/check-tools.sh [BUILD_DIR] [WORK_DIR] [NAME...]
# NAME picks entries of the list below by their first field (b201002_01, VIX_TOOL_201102_02, ...).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=${2:-}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/bin" "$work/sites"
work=$(cd "$work" && pwd)
export QT_QPA_PLATFORM=offscreen
unset TAVIX_DB_PASSWORD TAVIX_UI_SCRIPT || true

# how it starts, the release of the site it runs on, the run-log date it writes, and the tool
# of the same release it waits for, started once before it ("march": the unit-price run of the
# March 2011 lists, which the demo's 2011-10 lists stand in for; this release's drug list needs
# the 2011 columns of the drug table, which the 2011-04 bundle adds, so the March tool runs after it)
list="VIX_TOOL_201001_01 201001 20091219
VIX_TOOL_201001_02 201001 -
VIX_TOOL_201001_03 201001 -
VIX_TOOL_201001_04 201001 -
b201002_01 201003 20100201
b201002_02 201003 20100203 b201002_01
b201003_01 201003 20100223
b201004_01 201004 20100315
b201004_03 201005 20100404
b201004_05 201005 20100419
b201006_01 201007 20100701
b201007_01 201008 20100706
b201007_02 201008 20100720
b201009_01 201010 20100909
b201010_01 201011 20101020
b201012_01 201101 20101210
VIX_TOOL_201101_01 201102 20110124
VIX_TOOL_201102_01 201103 20110207
VIX_TOOL_201102_02 201103 20110221
VIX_TOOL_201103_01 201105 20110310 march
VIX_TOOL_201103_02 201105 20110402 march
b201107_ 201108 20110702
VIX_TOOL_201107_02 201108 20110704
VIX_TOOL_201108_01 201109 20110805
VIX_TOOL_201110_01 201111 20111005
VIX_TOOL_201110_02 201111 20111018
VIXDIRECT 201111 20091123
DURLIB 201111 -"

site() {   # the demo site of a release, made once and copied for each run
    if [ ! -d "$work/sites/$1" ]; then
        TAVIX_DRIVE_C="$work/sites/$1/c" TAVIX_DB_PASSWORD_FILE="$work/sites/$1/password" \
            VIX_BUILD_DIR="$build" "$here/scripts/make-demo-site.sh" --release "$1" "$work/sites/$1" > /dev/null
    fi
}

failed=0
say() { echo "check-tools: $*"; }

runlog() {
    "$build/tavixdb" sql "$TAVIX_DRIVE_C/Tavix/Db/Tavix.db" <<'SQL'
SELECT one_verdate, one_vergubun, one_acteddate FROM utilmngr ORDER BY one_verdate, one_vergubun
go
SQL
}

start() {   # name, pass
    rm -f "$run/script.log"
    case "$1" in
        b*) printf 'default yes\nclick %s\nclose\n' "$1" > "$run/script"
            prog="$build/VIXFIELDADD" ;;
        ZOD_EDURER)   # the drug list's conversion, ticked by hand as the user does
            printf 'default yes\ntick chkYYak\ntick ChkYak\nclick btnDanchg\nclose\n' > "$run/script"
            prog="$build/ZOD_EDURER" ;;
        *)  printf 'default yes\n' > "$run/script"
            ln -sf "$build/vixfieldadd" "$work/bin/$1"
            prog="$work/bin/$1" ;;
    esac
    rc=0
    TAVIX_UI_SCRIPT="$run/script" "$prog" > "$run/out$2" 2>&1 || rc=$?
    cp "$run/script.log" "$run/script$2.log" 2>/dev/null || true
}

echo "$list" | while read -r name release date needs; do
    if [ $# -gt 0 ]; then
        case " $* " in *" $name "*) ;; *) continue ;; esac
    fi
    site "$release"
    run="$work/runs/$name"
    rm -rf "$run"; mkdir -p "$run"
    cp -a "$work/sites/$release/." "$run/"
    export TAVIX_DRIVE_C="$run/c" TAVIX_DB_PASSWORD_FILE="$run/password"
    ok=1
    if [ "$needs" = march ]; then
        for f in "$run"/c/Tavix/Db/Data/*20111001.dat; do mv "$f" "${f%20111001.dat}20110301.dat"; done
        needs=ZOD_EDURER
    fi
    if [ -n "$needs" ]; then
        start "$needs" 0
        [ "$rc" -eq 0 ] || { say "$name: $needs, started first, ended with exit code $rc"; ok=0; }
    fi
    runlog > "$run/before"
    for pass in 1 2; do
        [ "$ok" -eq 1 ] || break
        start "$name" $pass
        if [ "$rc" -ne 0 ]; then say "$name (run $pass): exit code $rc"; ok=0; fi
        if grep -q '^box error' "$run/script$pass.log" 2>/dev/null; then
            say "$name (run $pass): $(grep '^box error' "$run/script$pass.log" | head -1)"; ok=0
        fi
        runlog > "$run/after$pass"
        if [ "$date" != - ] && ! grep -q "^$date,[0-9]*,[0-9]" "$run/after$pass"; then
            say "$name (run $pass): no run-log row $date with its end stamp"; ok=0
        fi
    done
    if [ "$ok" -eq 1 ]; then
        say "$name: ends well twice on a site at $release"
    else
        touch "$work/failed"
    fi
done
[ ! -e "$work/failed" ] || { rm -f "$work/failed"; exit 1; }

# shellcheck shell=sh disable=SC2034,SC2154
# Sourced by make-demo-site.sh and the check scripts: the release chain of bundles and tools, and
# how each is started on a site as a user starts it. Expects $build (the build folder) to be set
# by the caller before a start.

# A script's command line, read before it does anything. Its usage is the comment at its head
# (from the second line to the first line that is no comment).
# vix_usage: prints it. vix_wrong_use WHY: says why, with the usage, on stderr; ends with 2.
# vix_options MAX ARG...: "--help" or "-h" prints the usage and ends with 0; another word that
# starts with "-", or more than MAX words, is wrong use. For a script that takes no option.
vix_usage() { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; }
vix_wrong_use() {
    echo "${0##*/}: $*; nothing was done" >&2
    vix_usage >&2
    exit 2
}
vix_options() {
    vix_max=$1
    shift
    for vix_arg in "$@"; do
        case "$vix_arg" in
            --help|-h) vix_usage; exit 0 ;;
            -*) vix_wrong_use "unknown option $vix_arg" ;;
        esac
    done
    [ $# -gt "$vix_max" ] || return 0
    shift "$vix_max"
    vix_wrong_use "a word too many: $1"
}

# vix_names LIST WHAT [BUILD_DIR] [WORK_DIR] [NAME...]: a NAME that is not the first word of a
# line of LIST is wrong use ("NAME is no entry WHAT").
vix_names() {
    vix_list=$1 vix_what=$2
    shift 2
    [ $# -gt 0 ] && shift
    [ $# -gt 0 ] && shift
    for vix_name in "$@"; do
        echo "$vix_list" | awk -v n="$vix_name" '$1 == n { found = 1 } END { exit !found }' ||
            vix_wrong_use "$vix_name is no entry $vix_what"
    done
}

# vix_dirs [BUILD_DIR] [WORK_DIR]: sets $build (default $here/build) and $work, both as absolute
# paths; without WORK_DIR a new folder that goes when the script ends. A BUILD_DIR without the
# program is wrong use, before anything is made.
vix_dirs() {
    [ -x "${1:-$here/build}/vixfieldadd" ] || vix_wrong_use "${1:-$here/build} is no build folder (no vixfieldadd in it)"
    build=$(cd "${1:-$here/build}" && pwd)
    work=${2:-}
    if [ -z "$work" ]; then
        work=$(mktemp -d)
        trap 'rm -rf "$work"' EXIT
    fi
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
}

# The one-click bundles, release:button in release order. A site of release R has had every
# bundle of a release before R.
VIX_BUNDLES="200801:Btn_200802 200810:One20081001 200901:One20090101 200904:One20090401
200906:One20090601 200907:One20090701 201001:One20100101 201004:One20100401 201007:One20100701
201010:One20101001 201101:One20110101 201104:One20110401 201107:One20110701 201109:One20110901
201110:One201110"

# The tools, one a line: how it starts; the release of the site it runs on; its run-log row
# (date/kind, "-" for none); the runs of the same release it waits for ("march": the unit-price
# run of the March 2011 lists, which the demo's 2011-10 lists stand in for; this release's drug
# list needs the 2011 columns of the drug table, which the 2011-04 bundle adds, so the March tools
# run after it); what it goes without in check-tools' first start ("file:NAME" a file of the data
# folder, "env:PREFIX" the settings whose names begin so, "-" nothing); the tables that start must
# leave as they were ("-" none). In release order.
VIX_TOOLS="VIX_TOOL_201001_01 201001 20091219/25 - env:TAVIX_CERTNO_06 simsaadminno
VIX_TOOL_201001_02 201001 20100101/25 VIX_TOOL_201001_01 - -
VIX_TOOL_201001_03 201001 20100102/25 VIX_TOOL_201001_01,VIX_TOOL_201001_02 - -
VIX_TOOL_201001_04 201001 20100104/25 VIX_TOOL_201001_01,VIX_TOOL_201001_02,VIX_TOOL_201001_03 file:tool4jaeryo_20100101.dat -
b201002_01 201003 20100201/25 - file:hnanchisang2010.dat nanchisang
b201002_02 201003 20100203/25 b201002_01 - -
b201003_01 201003 20100223/25 - - -
b201004_01 201004 20100315/25 - file:yakdouble20111001.dat yakdoublech
b201004_03 201005 20100404/25 - file:yoyangsuga_20100401.dat ysuga,ysuga2
b201004_05 201005 20100419/25 - - -
b201006_01 201007 20100701/25 - file:Jt013.dat jt013_susul
b201007_01 201008 20100706/25 - file:Jt013.dat jt013_susul
b201007_02 201008 20100720/25 - file:Jt013.dat jt013_susul
b201009_01 201010 20100909/25 - - -
b201010_01 201011 20101020/25 - env:TAVIX_CERTNO_080_ simsaadminno
b201012_01 201101 20101210/99 - env:TAVIX_CERTNO_080_ simsaadminno
VIX_TOOL_201101_01 201102 20110124/25 - env:TAVIX_CERTNO_081_ simsaadminno
VIX_TOOL_201102_01 201103 20110207/25 - file:ysangdel2011.dat -
VIX_TOOL_201102_02 201103 20110221/25 - file:deljaeryo2011.dat selfcd,selfcd_danga
VIX_TOOL_201103_01 201105 20110310/25 march file:tmp_yyaka20110301.dat yyaka
VIX_TOOL_201103_02 201105 20110402/25 march - -
b201107_ 201108 20110702/25 - - -
VIX_TOOL_201107_02 201108 20110704/25 - file:dangnyo_20110701.dat yyakaadd
VIX_TOOL_201108_01 201109 20110805/25 - file:dangnyo_20110701.dat yyakaadd
VIX_TOOL_201110_01 201111 20111005/25 - env:TAVIX_CERTNO_082_ simsaadminno
VIX_TOOL_201110_02 201111 20111018/25 - file:tmp_yyaka20111001.dat yyaka
VIXDIRECT 201111 20091123/40 - - -
DURLIB 201111 20091216/45 - file:yyaka20111001.dat yyaka"

# The demo's price lists are of 2011-10-01; the March 2011 runs take them as the lists of
# 2011-03-01 (march DATA_DIR), and they go back afterwards (unmarch DATA_DIR).
vix_march() { for f in "$1"/*20111001.dat; do mv "$f" "${f%20111001.dat}20110301.dat"; done; }
vix_unmarch() { for f in "$1"/*20110301.dat; do mv "$f" "${f%20110301.dat}20111001.dat"; done; }

# vix_start DIR NAME TAG [ENV_PREFIX]: starts NAME as a user does on the site of $TAVIX_DRIVE_C,
# every question answered "yes": a bundle (Btn_200802, One...) by its button in the one-click
# role, a tool b... by its button in the main window, the drug list's conversion (ZOD_EDURER)
# with its boxes ticked by hand, the runner or the unit-price conversion with the boxes named
# after it ticked and its run button clicked (VIXFIELDADD+chkSpeccode+chkSang2011,
# ZOD_EDURER+ChkYSuga), any other name as a role of that name. Settings whose names
# begin with ENV_PREFIX are dropped for it. Its output goes to DIR/outTAG, its UI script's log to
# DIR/scriptTAG.log; its exit code to $rc.
vix_start() {
    vix_dir=$1
    rm -f "$vix_dir/script.log"
    case "$2" in
        Btn_*|One*)
            printf 'default yes\nclick %s\n' "$2" > "$vix_dir/script"
            vix_prog="$build/SONECLICK20111001" ;;
        b*) printf 'default yes\nclick %s\nclose\n' "$2" > "$vix_dir/script"
            vix_prog="$build/VIXFIELDADD" ;;
        ZOD_EDURER)
            printf 'default yes\ntick chkYYak\ntick ChkYak\nclick btnDanchg\nclose\n' > "$vix_dir/script"
            vix_prog="$build/ZOD_EDURER" ;;
        VIXFIELDADD+*|ZOD_EDURER+*)
            vix_prog="$build/${2%%+*}"
            {
                echo 'default yes'
                for vix_box in $(echo "${2#*+}" | tr + ' '); do echo "tick $vix_box"; done
                case "$2" in VIXFIELDADD+*) echo 'click btnAddTable2008' ;; *) echo 'click btnDanchg' ;; esac
                echo close
            } > "$vix_dir/script" ;;
        *)  printf 'default yes\n' > "$vix_dir/script"
            mkdir -p "$vix_dir/bin"
            ln -sf "$build/vixfieldadd" "$vix_dir/bin/$2"
            vix_prog="$vix_dir/bin/$2" ;;
    esac
    rc=0
    (
        case "${4:-}" in ?*)
            for v in $(env | sed -n "s/^\(${4}[A-Za-z0-9_]*\)=.*/\1/p"); do unset "$v"; done ;;
        esac
        TAVIX_UI_SCRIPT="$vix_dir/script" QT_QPA_PLATFORM=offscreen exec "$vix_prog"
    ) > "$vix_dir/out$3" 2>&1 || rc=$?
    cp "$vix_dir/script.log" "$vix_dir/script$3.log" 2>/dev/null || touch "$vix_dir/script$3.log"
}

# vix_sql: runs the statements on stdin against the site's database.
vix_sql() { "$build/tavixdb" sql "$TAVIX_DRIVE_C/Tavix/Db/Tavix.db"; }

# vix_schema: the columns, indexes and foreign keys of the site's database, in a stable order.
vix_schema() {
    vix_sql <<'SQL'
SELECT tname, colno, cname, coltype, length, syslength, nulls, default_value, in_primary_key
FROM syscolumns ORDER BY tname, colno
go
SELECT tname, iname, indextype, colnames FROM sysindexes ORDER BY tname, iname
go
SELECT foreign_tname, role, primary_tname, columns FROM sysforeignkeys ORDER BY foreign_tname, role
go
SQL
}

# vix_rows [TABLE...]: every row of the tables, one line each headed by its table, in a stable
# order. Named tables are read one by one, a missing one giving the server's error in its place;
# without names every table of the site is read and any failure ends it with status 1.
vix_rows() {
    if [ $# -gt 0 ]; then
        for t in "$@"; do vix_rows_sql "$t" | vix_sql 2>&1; done | vix_rows_lines
        return
    fi
    # shellcheck disable=SC2046
    set -- $(printf "SELECT table_name FROM systable WHERE creator = 1 AND table_type = 'BASE' ORDER BY table_name\ngo\n" |
        vix_sql | sed 1d)
    [ $# -gt 0 ] || { echo "vix_rows: no table found" >&2; return 1; }
    vix_rows_out=$(for t in "$@"; do vix_rows_sql "$t"; done | vix_sql) || return 1
    printf '%s\n' "$vix_rows_out" | vix_rows_lines
}

# The statements that read one table's rows. The run log's time stamps (created, started, ended)
# are each run's clock: they count only as set, empty or NULL; its other columns count as they are.
vix_rows_sql() {
    printf "SELECT '@@table %s' AS vix_table\ngo\n" "$1"
    case "$1" in
        utilmngr)
            printf '%s\n' "SELECT one_verdate, one_vergubun, one_verseq,
  CASE WHEN one_createdate IS NULL THEN 'null' WHEN one_createdate = '' THEN 'empty' ELSE 'set' END AS created,
  CASE WHEN one_actstdate IS NULL THEN 'null' WHEN one_actstdate = '' THEN 'empty' ELSE 'set' END AS started,
  CASE WHEN one_acteddate IS NULL THEN 'null' WHEN one_acteddate = '' THEN 'empty' ELSE 'set' END AS ended,
  one_actfield, one_acttalbe, one_actbackup, one_actsuga, one_actyaka, one_actjaeryo, one_memo
FROM utilmngr" go ;;
        *) printf 'SELECT * FROM "%s"\ngo\n' "$1" ;;
    esac
}

vix_rows_lines() { awk '/^vix_table$/ { next } /^@@table / { table = $2; next } { print table "|" $0 }' | LC_ALL=C sort; }

# vix_marked_rows: every table's rows as vix_rows reads them, each line of a table but the run
# log ending in a field that marks its NULL values, a character a column ("N" NULL, "-" a
# value): the server prints NULL and the empty text alike, and a run that turns one into the
# other changes the row. Two reads of the server: the tables' columns, then their rows. Works
# in a folder of $work.
vix_marked_rows() {
    rows_tmp=$(mktemp -d "$work/rows.XXXXXX") || return 1
    printf '%s\n' "SELECT tname, cname FROM syscolumns WHERE tname IN
  (SELECT table_name FROM systable WHERE creator = 1 AND table_type = 'BASE') ORDER BY tname, colno" go |
        vix_sql > "$rows_tmp/columns" || return 1
    [ "$(wc -l < "$rows_tmp/columns")" -gt 1 ] || { echo "rows: no table found" >&2; return 1; }
    sed 1d "$rows_tmp/columns" | awk -F, '
        function flush() {
            if (table == "") return
            printf "SELECT '\''@@table %s'\'' AS vix_table\ngo\n", table
            if (table == "utilmngr") { print "@@utilmngr"; return }
            printf "SELECT *, (%s) AS vix_nulls FROM \"%s\"\ngo\n", marks, table
        }
        $1 != table { flush(); table = $1; marks = ""; n = 0 }
        # The server takes a chain of || as one call of at most so many arguments: groups of 50.
        { marks = marks (n == 0 ? "" : n % 50 ? " || " : ") || (") "CASE WHEN \"" $2 "\" IS NULL THEN '\''N'\'' ELSE '\''-'\'' END"; n++ }
        END { flush() }' > "$rows_tmp/marked.sql"
    # The run log as vix_rows reads it: its time stamps count only as set, empty or NULL.
    while IFS= read -r line; do
        if [ "$line" = "@@utilmngr" ]; then vix_rows_sql utilmngr | sed 1,2d; else printf '%s\n' "$line"; fi
    done < "$rows_tmp/marked.sql" > "$rows_tmp/all.sql"
    vix_sql < "$rows_tmp/all.sql" > "$rows_tmp/out" || return 1
    vix_rows_lines < "$rows_tmp/out"
    rm -rf "$rows_tmp"
}

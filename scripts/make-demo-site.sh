#!/bin/sh
# usage: scripts/make-demo-site.sh [--release YYYYMM] [--from EARLIER_DIR] [DEMO_DIR]
#        scripts/make-demo-site.sh --help
#
# Makes a demo site in DEMO_DIR (default ./demo): DEMO_DIR/c stands for drive C:, with a demo
# database, the INI files and the data files; DEMO_DIR/password holds its password (made at
# random when missing) and DEMO_DIR/settings.sh its settings. Nothing outside DEMO_DIR is
# touched, and the TAVIX_... settings of your environment (TAVIX_DRIVE_C, TAVIX_DB_PASSWORD_FILE,
# TAVIX_DB_FILE, TAVIX_SERVER, ...) are dropped before anything runs. A drive folder that holds a
# database or INI files this script did not make is refused, never replaced.
#   --release YYYYMM     the release whose one-click the site is ready for: the one-clicks of
#                        the earlier releases are run on it, through the one-click role, as at a
#                        site that took each release in turn. A month from 200801 (the default:
#                        an old site before the first one-click) to 201111 (after the last one);
#                        the releases with a one-click: 200801 200810 200901 200904 200906
#                        200907 201001 201004 201007 201010 201101 201104 201107 201109 201110
#   --from EARLIER_DIR   start from a copy of a finished demo site of an earlier or the same
#                        release, so that only the one-clicks since run; DEMO_DIR must then be
#                        new or empty
# The programs are taken from $VIX_BUILD_DIR (default ./build).
# exit status: 0 ready, 1 a one-click did not end well, 2 wrong use or a site not made here
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
# The command line; the one-click bundles of the releases (VIX_BUNDLES).
. "$here/scripts/site-lib.sh"
release=200801
from=
while [ $# -gt 0 ]; do
    case "$1" in
        --help|-h) vix_usage; exit 0 ;;
        --release) [ $# -ge 2 ] || vix_wrong_use "--release takes a month YYYYMM"; release=$2; shift 2 ;;
        --from) [ $# -ge 2 ] || vix_wrong_use "--from takes a demo site's folder"; from=$2; shift 2 ;;
        -*) vix_wrong_use "unknown option $1" ;;
        *) break ;;
    esac
done
vix_options 1 "$@"
known=no
case "$release" in
    20[01][0-9]0[1-9]|20[01][0-9]1[0-2]) [ "$release" -lt 200801 ] || [ "$release" -gt 201111 ] || known=yes ;;
esac
if [ "$known" = no ]; then
    echo "make-demo-site: there is no release $release; --release takes a month YYYYMM from 200801 to 201111" >&2
    exit 2
fi
demo=${1:-$here/demo}
build=${VIX_BUILD_DIR:-$here/build}
# The release the bundles start from: that of the earlier site, or before the first bundle.
since=0
if [ -n "$from" ]; then
    since=$(sed -n 's/^release=//p' "$from/.demo-site" 2>/dev/null | head -1)
    if [ -z "$since" ] || [ "$(tail -n 1 "$from/.demo-site")" != ready ] || [ "$since" -gt "$release" ]; then
        echo "make-demo-site: --from takes a finished demo site of release $release or earlier" >&2
        exit 2
    fi
    if [ -n "$(ls -A "$demo" 2>/dev/null)" ]; then
        echo "make-demo-site: with --from, $demo must be new or empty" >&2
        exit 2
    fi
    mkdir -p "$demo"
    cp -a "$from/." "$demo/"
fi

# Nothing of a real site's settings reaches the programs started here.
for v in $(env | sed -n 's/^\(TAVIX_[A-Za-z0-9_]*\)=.*/\1/p'); do
    unset "$v"
done

mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
drive="$demo/c"
marker="$demo/.demo-site"
# A path under the drive folder as the program maps it: each part matched ignoring case to what
# exists there (the first in name order), else as written; so c/TAVIX/DB is the site's Tavix/Db.
drive_path() {
    p=$drive
    for part in $(printf '%s' "$1" | tr / ' '); do
        name=$part
        if [ ! -e "$p/$part" ]; then
            want=$(printf '%s' "$part" | tr '[:upper:]' '[:lower:]')
            for e in "$p"/* "$p"/.[!.]*; do
                [ -e "$e" ] || continue
                if [ "$(printf '%s' "${e##*/}" | tr '[:upper:]' '[:lower:]')" = "$want" ]; then
                    name=${e##*/}
                    break
                fi
            done
        fi
        p=$p/$name
    done
    printf '%s\n' "$p"
}
db=$(drive_path Tavix/Db/Tavix.db)
# A site this script made carries its marker (run.sh's older demo folders carry .made).
if [ ! -e "$marker" ] && [ ! -e "$demo/.made" ]; then
    for f in "$db" "$drive"/[Ww][Ii][Nn][Dd][Oo][Ww][Ss]/*.[Ii][Nn][Ii]; do
        if [ -e "$f" ]; then
            echo "make-demo-site: $f was not made by this script; refusing to replace it (choose an empty DEMO_DIR)" >&2
            exit 2
        fi
    done
fi
# The marker goes first, so that a demo site whose making was cut short can be made again;
# its last line "ready" says the site was finished.
printf 'release=%s\n' "$release" > "$marker"
export TAVIX_DRIVE_C="$drive"

# The password is made here once per demo site, never written into any program or script.
pwfile="$demo/password"
if [ ! -s "$pwfile" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=\n' > "$pwfile")
fi
chmod 600 "$pwfile"
export TAVIX_DB_PASSWORD_FILE="$pwfile"

settings="$demo/settings.sh"
if [ -z "$from" ]; then
mkdir -p "$(drive_path Tavix/Db/Data)" "$(drive_path Tavix/Db/Backup)" "$(drive_path Tavix/Bin)" \
         "$(drive_path windows)"
data=$(drive_path Tavix/Db/Data)
rm -f "$db" "$db-wal" "$db-shm" "$db-journal"
"$build/tavixdb" init "$db"
"$build/tavixdb" sql "$db" < "$here/tests/fixtures/demo_site.sql" > /dev/null
"$build/tavixdb" sql "$db" < "$here/tests/fixtures/demo_site_old.sql" > /dev/null
"$build/tavixdb" sql "$db" < "$here/tests/fixtures/demo_site_prices.sql" > /dev/null

# The release's data files of the reference loads: small samples in the form of the real ones.
cp "$here"/tests/fixtures/data/*.dat "$data/"
# The published price lists of 2011-10-01: full and incremental drug and fee lists, the
# material, non-covered drug, DUR and low-dose lists, for the unit-price conversion.
cp "$here"/tests/fixtures/data/prices/*.dat "$data/"
# The 2011 deleted-material list is checked whole against the counts of the release's list
# (2,514 entries, 1,986 codes, 298 of them replaced): demo data of that shape, made-up codes.
awk 'BEGIN {
    for (i = 0; i < 1986; i++)
        if (i < 298) printf "Z%07d,Z%07d\n", 9000000 + i, 8000000 + i; else printf "Z%07d,\n", 9000000 + i
    for (i = 0; i < 528; i++) printf "Z%07d,\n", 9000000 + i
}' > "$data/deljaeryo2011.dat"

# The claim software's certification numbers are settings of a site (README "Settings"): the
# demo's are made-up numbers of the right form, in DIR/settings.sh for the demo's scripts
# (". DIR/settings.sh" before starting a role on the site).
{
    echo "# Settings of the demo site: made-up certification numbers of the right form."
    for set in 066:11,21 068:22,12 069:21,11,24 080:23,13,22,12,21,11,24 081:23,13,22,12,21,11,24; do
        v=${set%%:*}
        for g in $(echo "${set#*:}" | tr , ' '); do
            printf 'export TAVIX_CERTNO_%s_%s=99%s%s00000000000000000000000\n' "$v" "$g" "$v" "$g"
        done
    done
    for g in 22 12 21 11 24; do printf 'export TAVIX_CERTNO_082_%s=D99082%s0000000000000000000000\n' "$g" "$g"; done
    for g in 21 11; do printf 'export TAVIX_CERTNO_DUR081_%s=98081%s00000000000000000000000\n' "$g" "$g"; done
} > "$settings"

printf '[Brand]\r\nPg=KESTO\r\n' > "$(drive_path windows/BRAND.INI)"
printf '[Config]\r\nDUR=0\r\n' > "$(drive_path windows/Vorim2006.ini)"
printf '[PatchFile]\r\n' > "$(drive_path windows/PatchList.ini)"
fi
. "$settings"

# The bundles of the releases before the one asked for, in release order, each through its
# button in the one-click role, each in a program of its own as each release came with its own:
# the task boxes a bundle ticks stay ticked for the rest of a program's life.
for pair in $VIX_BUNDLES; do
    [ "${pair%%:*}" -lt "$release" ] || break
    [ "${pair%%:*}" -ge "$since" ] || continue
    vix_start "$demo" "${pair#*:}" .release
    if [ "$rc" -ne 0 ] || grep -q '^box error' "$demo/script.release.log"; then
        cat "$demo/out.release" "$demo/script.release.log" >&2
        echo "make-demo-site: the one-click bundle ${pair#*:} did not end well" >&2
        exit 1
    fi
done
rm -f "$demo/script" "$demo/script.log" "$demo/script.release.log" "$demo/out.release"
echo ready >> "$marker"

echo "demo site ready at release $release: TAVIX_DRIVE_C=$drive TAVIX_DB_PASSWORD_FILE=$pwfile; settings: . $settings"
# The one-click that comes next on this site: that of its release, or of the first one after it.
next=
for pair in $VIX_BUNDLES; do
    if [ "${pair%%:*}" -ge "$release" ]; then next=$pair; break; fi
done
if [ -z "$next" ]; then
    echo "every one-click has run on it; the current one is $build/20111001_patch"
else
    [ "${next%%:*}" = "$release" ] || echo "release $release has no one-click of its own; the next is that of ${next%%:*}"
    if [ "${next%%:*}" = 201110 ]; then
        echo "its one-click: $build/20111001_patch (or the button ${next#*:} in $build/SONECLICK20111001)"
    else
        echo "its one-click: the button ${next#*:} in $build/SONECLICK20111001 (UI script line \"click ${next#*:}\")"
    fi
fi

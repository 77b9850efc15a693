#!/bin/sh
# The speed goals in one run, each figure beside its anchor: start-up at 300 and 1000 tables,
# the unit-price conversions and the automatic role against set-based SQL with their peak
# memory at 1x, 4x and 16x on both site shapes, the field catalogues in three processes, and
# the direct run on a site of 300,000 order lines against its set-based statements.
# Each benchmark's whole output goes to a file in OUT-DIR; its summary lines are printed.
# Exit code 1 when a benchmark failed (the price tables differing from the SQL's among them),
# 2 on wrong use (nothing run): among it a BUILD-DIR without the benchmarks.
#
#   bench/goals.sh [BUILD-DIR] [OUT-DIR]      (defaults: build, a new folder under /tmp)
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/site-lib.sh"
vix_options 2 "$@"
build=${1:-build}
[ -d "$build" ] || vix_wrong_use "$build is no build folder"
for b in oneclick_bench price_conversion_bench; do
    [ -x "$build/$b" ] || vix_wrong_use "$build holds no benchmark $b (a build folder of this project built by ./test.sh)"
done
out=${2:-$(mktemp -d /tmp/vix-goals.XXXXXX)}
mkdir -p "$out" || exit 1
chmod 700 "$out"

failed=0
# NAME, then the command; prints the benchmark's summary (its lines that are not a round's).
run() {
    name=$1
    shift
    echo "== $name: $*"
    if ! "$@" > "$out/$name.out" 2>&1; then
        echo "goals.sh: $name ended with an error; see $out/$name.out" >&2
        failed=1
    fi
    grep -v '^ ' "$out/$name.out"
    echo
}

run startup "$build/oneclick_bench" --startup 15
run conversions "$build/price_conversion_bench" 16 3
run catalogues "$build/oneclick_bench" 1 1 7
run direct "$build/oneclick_bench" --direct 3

echo "== goals"
echo "start-up at 1000 tables within 1.10 of 300, in CPU:"
grep '^start-up 1000/300' "$out/startup.out" | sed 's/^/  /'
echo "full conversion within 1.5 of set-based SQL at 1x, 1.2 at 16x, in CPU:"
grep '^full conversion' "$out/conversions.out" | sed 's/^/  /'
echo "automatic role within 1.5 of set-based SQL, in CPU:"
grep '^automatic role, [a-z]* *[0-9]*x: CPU' "$out/conversions.out" | sed 's/^/  /'
echo "peak memory 16x/1x at most 1.3:"
grep '16x: CPU' "$out/conversions.out" | sed 's/: CPU.*peak \([0-9]* MB\), growth.*peak 16x\/1x \([0-9.]*\)/: peak \1, 16x\/1x \2/; s/^/  /'
echo "field catalogues at 1000 tables within 1.15 of 300, in CPU:"
grep '^catalogues 1000/300' "$out/catalogues.out" | sed 's/^/  /'
echo "direct run at 300,000 order lines against its set-based statements, in CPU:"
grep '^direct run,' "$out/direct.out" | sed 's/^/  /'
echo "(whole outputs in $out)"
exit $failed

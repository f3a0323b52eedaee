#!/usr/bin/env bash
# 20,000 files through quorvane-cli -j 8 with a stand-in converter that only
# creates its destination, against xargs -P 8 of the same stand-in,
# alternating in each round. Starting the 20,000th run must cost what the
# first did, and no event may walk the whole queue.
#
#   bench/cli/queue_scale.sh [BUILD_DIR] [RUNS] [FILES]   (defaults: build, 3, 20000)
#
# The goal is a median ratio of at most 1.5.
cd "$(dirname "$0")/../.."
source bench/cli/common.sh
runs=${2:-3}
files=${3:-20000}
if (($(nproc) < 4)); then
    echo "only $(nproc) processors online: four are needed to measure 8 runs at once"
    exit 0
fi
stand_in=$build/bin/touch_converter
[ -x "$stand_in" ] || { echo "no $stand_in: build the project first" >&2; exit 1; }
# The terminal front end runs the "avformat.dll" beside itself.
mkdir "$work/app" "$work/in" "$work/cli" "$work/xargs"
cp "$cli" "$work/app/quorvane-cli"
cp "$stand_in" "$work/app/avformat.dll"
echo "Making $files input files ..."
(cd "$work/in" && seq -f "in%05g.wav" 1 "$files" | xargs touch)

# The stand-in gets what the tool would: "-i INPUT ... DESTINATION".
by_xargs() {
    (cd "$work/in" && ls | sed 's/\.wav$//' |
        xargs -P 8 -I NAME "$work/app/avformat.dll" -i NAME.wav "$work/xargs/NAME.mp3")
}
by_cli() {
    (cd "$work/in" && ls | xargs "$work/app/quorvane-cli" -p "$preset" -j 8 -o "$work/cli")
}
# Every destination is there, and nothing else.
check() {
    local made
    made=$(find "$1" -name 'in*.mp3' | wc -l)
    if ((made != files)) || [ "$(ls -A "$1" | wc -l)" -ne "$files" ]; then
        echo "$1 holds $made of $files results" >&2
        exit 1
    fi
    rm -rf "$1" && mkdir "$1"
}

ratios=()
printf '%4s %10s %10s %10s\n' run cli/s xargs/s ratio
for ((i = 1; i <= runs; i++)); do
    c=$(seconds by_cli)
    check "$work/cli"
    x=$(seconds by_xargs)
    check "$work/xargs"
    r=$(ratio "$c" "$x")
    ratios+=("$r")
    printf '%4d %10.3f %10.3f %10.3f\n' "$i" "$c" "$x" "$r"
done
verdict "$(printf '%s\n' "${ratios[@]}" | median)" 1.5

#!/usr/bin/env bash
# What a batch leaves the desktop: 8 CPU-bound probes started in this session
# while quorvane-cli converts WAV files to "MP3 Sound (MP3)" at its default
# number of parallel runs (one per processor), against the same probes with
# nothing else of ours running, alternating in each round. The converters run
# at a lower priority in the caller's session, so the probes keep their share.
#
#   bench/cli/desktop_share.sh [BUILD_DIR] [RUNS]     (defaults: build, 3)
#
# The goal is a median ratio of at most 1.15; needs 4 processors.
cd "$(dirname "$0")/../.."
source bench/cli/common.sh
runs=${2:-3}
if (($(nproc) < 4)); then
    echo "only $(nproc) processors online: four are needed to measure parallel runs"
    exit 0
fi
mkdir "$work/in" "$work/cli"
echo "Making WAV files of 10 s ..."
make_wav "$work/in/tone001.wav" 10
# More than the probes' time can convert.
for i in $(seq -f %03g 2 300); do cp "$work/in/tone001.wav" "$work/in/tone$i.wav"; done

# The same fixed amount of arithmetic in each of 8 processes.
probe() { awk 'BEGIN { for (i = 0; i < 2e7; i++) s += i * i; print s }' >/dev/null; }
probes() {
    local i
    for i in 1 2 3 4 5 6 7 8; do probe & done
    wait
}
during_batch() {
    "$cli" --preset "$preset" --output-dir "$work/cli" "$work/in"/*.wav >/dev/null 2>&1 &
    local batch=$!
    # Every converter under way before the probes start.
    while (($(find "$work/cli" -name '.*' | wc -l) < $(nproc))) && kill -0 "$batch" 2>/dev/null; do
        sleep 0.1
    done
    local t
    t=$(seconds probes)
    kill -INT "$batch"
    wait "$batch" || true
    # The results made meanwhile are whole MP3 files.
    for file in "$work/cli"/*.mp3; do
        [ -e "$file" ] || continue
        ffprobe -v error -show_entries format=duration -of csv=p=0 "$file" |
            awk '{exit !($1 >= 9.95 && $1 <= 10.1)}' || { echo "$file is cut short" >&2; exit 1; }
    done
    rm -rf "$work/cli" && mkdir "$work/cli"
    echo "$t"
}

ratios=()
printf '%4s %10s %10s %10s\n' run batch/s alone/s ratio
for ((i = 1; i <= runs; i++)); do
    b=$(during_batch)
    a=$(seconds probes)
    ratios+=("$(ratio "$b" "$a")")
    printf '%4d %10.3f %10.3f %10.3f\n' "$i" "$b" "$a" "${ratios[-1]}"
done
verdict "$(printf '%s\n' "${ratios[@]}" | median)" 1.15

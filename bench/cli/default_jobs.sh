#!/usr/bin/env bash
# WAV files to "MP3 Sound (MP3)" through one quorvane-cli call at its default
# number of parallel runs against a shell loop of the same FFmpeg commands,
# alternating in each round, for two batches:
#  - 16 files of 10 s: at most 0.14 of the loop's wall time;
#  - 60 files of 1 s: at most 0.10.
# The MP3 encoder uses one thread, so the default runs one file per processor.
#
#   bench/cli/default_jobs.sh [BUILD_DIR] [RUNS]     (defaults: build, 3)
#
# Exits 1 when either median ratio is above its bar; needs 4 processors.
cd "$(dirname "$0")/../.."
source bench/cli/common.sh
runs=${2:-3}
if (($(nproc) < 4)); then
    echo "only $(nproc) processors online: four are needed to measure parallel runs"
    exit 0
fi

loop() {
    local input name
    for input in "$work/in"/*.wav; do
        name=${input##*/}
        ffmpeg -nostdin -y -i "$input" "${mp3_options[@]}" "$work/loop/${name%.wav}.mp3" || return
    done
}
by_cli() {
    "$cli" --preset "$preset" --output-dir "$work/cli" "$work/in"/*.wav
}

# batch COUNT SECONDS BAR: one batch of COUNT files of SECONDS each.
batch() {
    rm -rf "$work/in" "$work/cli" "$work/loop"
    mkdir "$work/in" "$work/cli" "$work/loop"
    echo "Making $1 WAV files of $2 s ..."
    make_wav "$work/in/tone001.wav" "$2"
    for i in $(seq -f %03g 2 "$1"); do cp "$work/in/tone001.wav" "$work/in/tone$i.wav"; done
    local ratios=() i c l
    printf '%4s %10s %10s %10s\n' run cli/s loop/s ratio
    for ((i = 1; i <= runs; i++)); do
        c=$(seconds by_cli)
        check_mp3s "$work/cli" "$1" "$2"
        l=$(seconds loop)
        check_mp3s "$work/loop" "$1" "$2"
        ratios+=("$(ratio "$c" "$l")")
        printf '%4d %10.3f %10.3f %10.3f\n' "$i" "$c" "$l" "${ratios[-1]}"
    done
    verdict "$(printf '%s\n' "${ratios[@]}" | median)" "$3"
}

status=0
(batch 16 10 0.14) || status=1
(batch 60 1 0.10) || status=1
exit $status

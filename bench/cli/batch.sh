#!/usr/bin/env bash
# 50 short WAV files to "MP3 Sound (MP3)": one quorvane-cli call with --jobs 1
# against a shell loop of the same FFmpeg commands, alternating in each round.
#
#   bench/cli/batch.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
#
# The goal is a median ratio of at most 1.10.
cd "$(dirname "$0")/../.."
source bench/cli/common.sh
runs=${2:-5}
mkdir "$work/in" "$work/cli" "$work/loop"
echo "Making 50 WAV files of 0.5 s ..."
for i in $(seq -w 1 50); do make_wav "$work/in/tone$i.wav" 0.5; done
inputs=("$work"/in/*.wav)

loop() {
    for input in "${inputs[@]}"; do
        local name=${input##*/}
        ffmpeg -nostdin -y -i "$input" "${mp3_options[@]}" "$work/loop/${name%.wav}.mp3" || return
    done
}

ratios=()
printf '%4s %10s %10s %10s\n' run cli/s loop/s ratio
for ((i = 1; i <= runs; i++)); do
    c=$(seconds "$cli" --preset "$preset" --jobs 1 --output-dir "$work/cli" "${inputs[@]}")
    l=$(seconds loop)
    r=$(ratio "$c" "$l")
    ratios+=("$r")
    printf '%4d %10.3f %10.3f %10.3f\n' "$i" "$c" "$l" "$r"
done
verdict "$(printf '%s\n' "${ratios[@]}" | median)" 1.10

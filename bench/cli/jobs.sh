#!/usr/bin/env bash
# 32 ten-second WAV files to "MP3 Sound (MP3)" through quorvane-cli: --jobs 4
# against --jobs 1, alternating in each round. The MP3 encoder keeps one
# processor busy per file, so this needs four of them.
#
#   bench/cli/jobs.sh [BUILD_DIR] [RUNS]     (defaults: build, 3)
#
# The goal is a median ratio of at most 0.30.
cd "$(dirname "$0")/../.."
source bench/cli/common.sh
runs=${2:-3}
processors=$(nproc)
if ((processors < 4)); then
    echo "only $processors processors online: four are needed to measure --jobs 4"
    exit 0
fi
mkdir "$work/in" "$work/one" "$work/four"
echo "Making 32 WAV files of 10 s ..."
for i in $(seq -w 1 32); do make_wav "$work/in/tone$i.wav" 10; done
inputs=("$work"/in/*.wav)

ratios=()
printf '%4s %10s %10s %10s\n' run jobs4/s jobs1/s ratio
for ((i = 1; i <= runs; i++)); do
    four=$(seconds "$cli" --preset "$preset" --jobs 4 --output-dir "$work/four" "${inputs[@]}")
    one=$(seconds "$cli" --preset "$preset" --jobs 1 --output-dir "$work/one" "${inputs[@]}")
    r=$(ratio "$four" "$one")
    ratios+=("$r")
    printf '%4d %10.3f %10.3f %10.3f\n' "$i" "$four" "$one" "$r"
done
verdict "$(printf '%s\n' "${ratios[@]}" | median)" 0.30

#!/usr/bin/env bash
# One 60-second WAV to "MP3 Sound (MP3)" through quorvane-cli (engine, tool,
# FFmpeg) against FFmpeg alone, alternating in each round.
#
#   bench/cli/single.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
#
# The goal is a median ratio of at most 1.05.
cd "$(dirname "$0")/../.."
source bench/cli/common.sh
runs=${2:-5}
mkdir "$work/cli" "$work/ffmpeg"
echo "Making a 60-second WAV file ..."
make_wav "$work/long.wav" 60

ratios=()
printf '%4s %10s %10s %10s\n' run cli/s ffmpeg/s ratio
for ((i = 1; i <= runs; i++)); do
    c=$(seconds "$cli" --preset "$preset" --output-dir "$work/cli" "$work/long.wav")
    f=$(seconds ffmpeg -nostdin -y -i "$work/long.wav" "${mp3_options[@]}" "$work/ffmpeg/long.mp3")
    r=$(ratio "$c" "$f")
    ratios+=("$r")
    printf '%4d %10.3f %10.3f %10.3f\n' "$i" "$c" "$f" "$r"
done
verdict "$(printf '%s\n' "${ratios[@]}" | median)" 1.05

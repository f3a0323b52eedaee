#!/usr/bin/env bash
# 50 short WAV files to "MP3 Sound (MP3)": one quorvane-cli call with --jobs 1
# against a shell loop of the same FFmpeg commands, alternating in each round.
# What quorvane adds per file (its own process, the converter tool, the
# checks) must be small beside FFmpeg's own start.
#
#   bench/cli/batch.sh [BUILD_DIR] [RUNS]     (defaults: build, 5)
#
# The goals are median ratios of at most 1.10 in processor time and 1.05 in
# wall time.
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
by_cli() {
    "$cli" --preset "$preset" --jobs 1 --output-dir "$work/cli" "${inputs[@]}"
}

cpu_ratios=()
wall_ratios=()
printf '%4s %10s %10s %10s %10s %10s %10s\n' run cli/s loop/s wall cli-cpu/s loop-cpu/s cpu
for ((i = 1; i <= runs; i++)); do
    read -r cw cc < <(wall_and_cpu by_cli)
    check_mp3s "$work/cli" 50 0.5
    read -r lw lc < <(wall_and_cpu loop)
    check_mp3s "$work/loop" 50 0.5
    wall_ratios+=("$(ratio "$cw" "$lw")")
    cpu_ratios+=("$(ratio "$cc" "$lc")")
    printf '%4d %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f\n' "$i" "$cw" "$lw" "${wall_ratios[-1]}" \
        "$cc" "$lc" "${cpu_ratios[-1]}"
done
status=0
echo -n "processor time: "
(verdict "$(printf '%s\n' "${cpu_ratios[@]}" | median)" 1.10) || status=1
echo -n "wall time: "
(verdict "$(printf '%s\n' "${wall_ratios[@]}" | median)" 1.05) || status=1
exit $status

#!/usr/bin/env bash
# Converter overhead against FFmpeg alone, with the options avformat.dll
# gives it, on "MP3 Sound (MP3)":
#  - a 60 s WAV through quorvane-cli (engine, avformat.dll, FFmpeg): the bar,
#    a median ratio of at most 1.05;
#  - a 0.5 s WAV through avformat.dll alone: shown, for the cost of the tool's
#    own steps (probe, progress, result check) on a short job.
# The sides alternate in each round so that both see the same machine state.
#
#   bench/converter/run.sh [BUILD_DIR] [RUNS]     (defaults: build, 7)
#
# Exits 1 when the 60 s ratio is above its bar.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib/timing.sh
build=${1:-build}
runs=${2:-7}
cli=$build/bin/quorvane-cli
tool=$build/bin/avformat.dll
for program in "$cli" "$tool"; do
    [ -x "$program" ] || { echo "no $program: build the project first" >&2; exit 1; }
done
bar=1.05

preset="MP3 Sound (MP3)"
# The engine's options for that preset, and what avformat.dll makes of them.
legacy=(-f mp3 -acodec mp3 -ac 2 -ab 128 -ar 44100)
modern=(-map '0:a:0?' -f mp3 -c:a libmp3lame -ac 2 -b:a 128k -ar 44100 -vn)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cli" "$work/tool" "$work/ffmpeg"

echo "Making a 60 s and a 0.5 s 44.1 kHz stereo WAV ..."
for length in 60 0.5; do
    ffmpeg -nostdin -v error -y -f lavfi \
        -i "aevalsrc=sin(440*2*PI*t)+0.1*random(0)|sin(660*2*PI*t):s=44100:d=$length" \
        -c:a pcm_s16le "$work/sound-$length.wav"
done

ffmpeg_alone() { ffmpeg -nostdin -y -i "file:$1" "${modern[@]}" "file:$2"; }

long_ratios=()
short_ratios=()
printf '%4s %10s %10s %10s %12s %12s %12s\n' run cli60/s ffmpeg/s ratio tool0.5/s ffmpeg/s ratio
for ((i = 1; i <= runs; i++)); do
    c=$(seconds "$cli" --preset "$preset" --output-dir "$work/cli" "$work/sound-60.wav")
    f=$(seconds ffmpeg_alone "$work/sound-60.wav" "$work/ffmpeg/sound-60.mp3")
    t=$(seconds "$tool" -i "$work/sound-0.5.wav" -y "${legacy[@]}" "$work/tool/sound.mp3")
    g=$(seconds ffmpeg_alone "$work/sound-0.5.wav" "$work/ffmpeg/sound-0.5.mp3")
    long_ratios+=("$(ratio "$c" "$f")")
    short_ratios+=("$(ratio "$t" "$g")")
    printf '%4d %10.3f %10.3f %10.3f %12.3f %12.3f %12.3f\n' "$i" "$c" "$f" \
        "${long_ratios[-1]}" "$t" "$g" "${short_ratios[-1]}"
done

long=$(printf '%s\n' "${long_ratios[@]}" | median)
short=$(printf '%s\n' "${short_ratios[@]}" | median)
printf 'median ratio, 60 s WAV through quorvane-cli against FFmpeg alone: %.3f (bar %s)\n' \
    "$long" "$bar"
printf 'median ratio, 0.5 s WAV through avformat.dll against FFmpeg alone: %.3f\n' "$short"
awk -v r="$long" -v b="$bar" 'BEGIN {exit !(r <= b)}' || {
    echo "above the bar" >&2
    exit 1
}

#!/usr/bin/env bash
# Converter overhead: one preset on a 20-second 720p clip through quorvane-cli
# (engine, avformat.dll, FFmpeg) and through avformat.dll alone, against
# FFmpeg alone with the options the tool gives it. The three alternate in each
# round so that all see the same machine state.
#
#   bench/converter/run.sh [BUILD_DIR] [RUNS]     (defaults: build, 7)
#
# Prints each round and the medians; the goal is a median ratio of at most 1.05.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-7}
cli=$build/bin/quorvane-cli
tool=$build/bin/avformat.dll
for program in "$cli" "$tool"; do
    [ -x "$program" ] || { echo "no $program: build the project first" >&2; exit 1; }
done

preset="AVI (MPEG4-DivX-Compatible)"
# The engine's options for that preset, and what avformat.dll makes of them
# (see the converter tests).
legacy=(-b 360 -r 29.97 -s 320x240 -vcodec mpeg4 -deinterlace -sameq -ab 48 -ar 22050 -ac 2)
modern=(-map '0:V:0?' -map '0:a:0?' -b:v 360k -r 30000/1001 -s 320x240 -c:v mpeg4 -vf yadif
        -b:a 48k -ar 22050 -ac 2 -c:a mp2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cli" "$work/tool" "$work/ffmpeg"

echo "Making a 20-second 1280x720 clip with noise and 44.1 kHz stereo ..."
ffmpeg -nostdin -v error -y \
    -f lavfi -i "testsrc2=s=1280x720:r=30000/1001:d=20,noise=alls=12:allf=t" \
    -f lavfi -i "aevalsrc=sin(440*2*PI*t)|sin(660*2*PI*t):s=44100:d=20" \
    -c:v libx264 -preset veryfast -crf 20 -c:a aac -b:a 160k "$work/clip.mp4"

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN {print e - s}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print a / b}'; }

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

cli_times=()
tool_times=()
ffmpeg_times=()
cli_ratios=()
tool_ratios=()
printf '%4s %10s %10s %10s %10s %10s\n' run cli/s tool/s ffmpeg/s cli/ffmpeg tool/ffmpeg
for ((i = 1; i <= runs; i++)); do
    c=$(seconds "$cli" --preset "$preset" --output-dir "$work/cli" "$work/clip.mp4")
    t=$(seconds "$tool" -i "$work/clip.mp4" -y "${legacy[@]}" "$work/tool/clip.avi")
    f=$(seconds ffmpeg -nostdin -y -i "$work/clip.mp4" "${modern[@]}" "$work/ffmpeg/clip.avi")
    cli_times+=("$c")
    tool_times+=("$t")
    ffmpeg_times+=("$f")
    cli_ratios+=("$(ratio "$c" "$f")")
    tool_ratios+=("$(ratio "$t" "$f")")
    printf '%4d %10.3f %10.3f %10.3f %10.3f %10.3f\n' "$i" "$c" "$t" "$f" \
        "${cli_ratios[-1]}" "${tool_ratios[-1]}"
done

cmp -s <(ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate,channels \
             -of csv "$work/cli/clip.avi") \
       <(ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate,channels \
             -of csv "$work/ffmpeg/clip.avi") ||
    echo "warning: the two outputs differ in their streams" >&2

printf 'medians: cli %.3f s, tool %.3f s, ffmpeg %.3f s\n' \
    "$(printf '%s\n' "${cli_times[@]}" | median)" \
    "$(printf '%s\n' "${tool_times[@]}" | median)" \
    "$(printf '%s\n' "${ffmpeg_times[@]}" | median)"
printf 'median ratio cli/ffmpeg %.3f, tool/ffmpeg %.3f (goal <= 1.05)\n' \
    "$(printf '%s\n' "${cli_ratios[@]}" | median)" \
    "$(printf '%s\n' "${tool_ratios[@]}" | median)"

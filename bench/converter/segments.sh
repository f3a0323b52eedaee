#!/usr/bin/env bash
# One long video in segments across the processors against FFmpeg alone with
# the same arguments, on a 60 s 1280x720 clip at 29.97 frames a second:
#  - "WMV(WindowsMedia-Best Quality)": a median ratio of at most 0.30;
#  - "AVI (MPEG4-XviD-Best Quality)": a median ratio of at most 0.60;
# each result with exactly the frames of FFmpeg's. avformat.dll is given
# every online processor (QUORVANE_PROCESSORS), as for a single file. The
# sides alternate in each round so that both see the same machine state.
#
#   bench/converter/segments.sh [BUILD_DIR] [RUNS]     (defaults: build, 3)
#
# Exits 1 when a ratio is above its bar or a frame count differs; skips on
# fewer than 4 processors, where there is little to spread the work over.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib/timing.sh
build=${1:-build}
runs=${2:-3}
tool=$build/bin/avformat.dll
[ -x "$tool" ] || { echo "no $tool: build the project first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "no ffmpeg on the path" >&2; exit 1; }
processors=$(nproc)
if [ "$processors" -lt 4 ]; then
    echo "only $processors processors: a parallel benchmark needs at least 4; skipped"
    exit 0
fi

# The engine's options for each preset, and what avformat.dll makes of them.
wmv_legacy=(-vcodec wmv2 -deinterlace -sameq -ac 2)
wmv_modern=(-map '0:V:0?' -map '0:a:0?' -c:v wmv2 -vf yadif -q:v 2 -ac 2 -c:a libmp3lame)
fit='scale=w=iw*sar:h=ih,scale=w=320:h=240:force_original_aspect_ratio=decrease'
fit+=':force_divisible_by=2,pad=w=320:h=240:x=(ow-iw)/2:y=(oh-ih)/2,setsar=1'
xvid_legacy=(-b 360 -r 29.97 -s 320x240 -vcodec xvid -deinterlace -sameq -ac 2)
xvid_modern=(-map '0:V:0?' -map '0:a:0?' -b:v 360k -r 30000/1001 -vf "yadif,$fit"
    -c:v libxvid -ac 2 -c:a mp2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state

echo "Making a 60 s 1280x720 clip ..."
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=30000/1001:duration=60" \
    -f lavfi -i "sine=frequency=440:duration=60" -c:v libx264 -preset veryfast -g 60 \
    -pix_fmt yuv420p -c:a aac "$work/clip.mp4"

frames() {
    ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
        -of csv=p=0 "$1"
}

tool_run() { QUORVANE_PROCESSORS=$processors "$tool" -i "$work/clip.mp4" -y "$@"; }
ffmpeg_alone() { ffmpeg -nostdin -y -i "file:$work/clip.mp4" "$@"; }

failed=0
# bench_preset NAME BAR EXTENSION: the legacy and modern options in the
# arrays named by the preset's short name.
bench_preset() {
    local name=$1 bar=$2 extension=$3 short=$4
    local -n legacy=${short}_legacy modern=${short}_modern
    local ratios=() t f
    printf '%s\n%4s %10s %10s %10s\n' "$name" run tool/s ffmpeg/s ratio
    for ((i = 1; i <= runs; i++)); do
        t=$(seconds tool_run "${legacy[@]}" "$work/tool$extension")
        f=$(seconds ffmpeg_alone "${modern[@]}" "file:$work/ffmpeg$extension")
        ratios+=("$(ratio "$t" "$f")")
        printf '%4d %10.3f %10.3f %10.3f\n' "$i" "$t" "$f" "${ratios[-1]}"
    done
    local median tool_frames ffmpeg_frames
    median=$(printf '%s\n' "${ratios[@]}" | median)
    tool_frames=$(frames "$work/tool$extension")
    ffmpeg_frames=$(frames "$work/ffmpeg$extension")
    printf 'median ratio %.3f (bar %s); frames %s, FFmpeg alone %s\n' "$median" "$bar" \
        "$tool_frames" "$ffmpeg_frames"
    if ! awk -v r="$median" -v b="$bar" 'BEGIN {exit !(r <= b)}'; then
        echo "above the bar" >&2
        failed=1
    fi
    if [ "$tool_frames" != "$ffmpeg_frames" ]; then
        echo "the frame counts differ" >&2
        failed=1
    fi
}

bench_preset "WMV(WindowsMedia-Best Quality)" 0.30 .wmv wmv
bench_preset "AVI (MPEG4-XviD-Best Quality)" 0.60 .avi xvid
exit "$failed"

# Shared by the terminal front end's benchmarks: the programs, the FFmpeg
# command the tool runs for "MP3 Sound (MP3)", the verdict.
set -euo pipefail
source bench/lib/timing.sh
build=${1:-build}
cli=$build/bin/quorvane-cli
[ -x "$cli" ] || { echo "no $cli: build the project first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "no ffmpeg on the path" >&2; exit 1; }

preset="MP3 Sound (MP3)"
# What avformat.dll makes of the preset's options (see the converter tests).
mp3_options=(-vn -b:a 128k -ar 44100 -ac 2 -c:a libmp3lame -f mp3)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_wav FILE SECONDS: stereo 44.1 kHz tones.
make_wav() {
    ffmpeg -nostdin -v error -y -f lavfi \
        -i "aevalsrc=sin(440*2*PI*t)|sin(660*2*PI*t):s=44100:d=$2" "$1"
}

# verdict RATIO BAR: prints the outcome, exits 1 above the bar.
verdict() {
    if awk -v r="$1" -v b="$2" 'BEGIN {exit !(r <= b)}'; then
        echo "median ratio $1, at most $2: ok"
    else
        echo "median ratio $1, above $2"
        exit 1
    fi
}

# check_mp3s DIR COUNT SECONDS: DIR holds COUNT MP3 files, each an MP3 of
# about SECONDS (the encoder adds up to a frame or two); exits 1 otherwise.
check_mp3s() {
    local made=0 file length
    for file in "$1"/*.mp3; do
        length=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name:format=duration \
            -of csv=p=0 "$file" | tr '\n' ' ')
        if ! awk -v l="$length" -v want="$3" 'BEGIN {
            split(l, f, " "); exit !(f[1] == "mp3" && f[2] >= want - 0.05 && f[2] <= want + 0.1) }'; then
            echo "$file is no MP3 of $3 s: $length" >&2
            exit 1
        fi
        made=$((made + 1))
    done
    if ((made != $2)); then
        echo "$1 holds $made of $2 results" >&2
        exit 1
    fi
}

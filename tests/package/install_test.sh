#!/usr/bin/env bash
# Installs the Debian package with apt into a clean Debian 12 root, converts a
# file there with quorvane-cli, shows the window on a virtual display and
# checks that it painted, then purges the package and checks that nothing of
# it is left. Where the machine cannot make such a root it says why in one
# line and passes. The clean root (a tarball) and the downloaded packages are
# kept in build-package/package-test/ between runs.
# Usage: tests/package/install_test.sh
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$0")/../.."
. scripts/lib/common.sh

cache=build-package/package-test
tarball=$cache/bookworm.tar
root=$cache/root
log=$cache/test.log

# Inside the namespace a skip ends with 77, which the outside passes on as a skip.
skip() {
    echo "package test skipped: $*"
    exit "${skip_status:-0}"
}
fail() {
    echo "package test: $*" >&2
    [ ! -s "$log" ] || tail -n 30 "$log" >&2
    exit 1
}

# Runs a command in the clean root as root, or as an ordinary user (nobody),
# as a person runs the programs.
in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
# A root thrown away after the test needs no syncing of each unpacked file.
apt_in_root() {
    in_root apt-get -y -qq -o Dpkg::Options::=--force-unsafe-io "$@"
}
as_user() {
    chroot --userspec=65534:65534 "$root" env -i PATH=/usr/bin:/bin HOME=/tmp/home \
        LANG=C.UTF-8 "$@"
}

# The number of different pixel values in an XWD picture: 1 for a blank screen.
count_colours() {
    local header colours
    header=$(od -An -t u4 --endian=big -j 0 -N 4 "$1")
    colours=$(od -An -t u4 --endian=big -j 76 -N 4 "$1")
    tail -c +$((header + colours * 12 + 1)) "$1" | od -An -v -t x4 -w4 | sort -u | wc -l
}

# The window, started as a person would, must paint within a minute.
check_window() {
    cp "$XAUTHORITY" "$root/tmp/home/xauth"
    chown 65534:65534 "$root/tmp/home/xauth"
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    (
        exec chroot --userspec=65534:65534 "$root" env -i PATH=/usr/bin:/bin HOME=/tmp/home \
            LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/home/run DISPLAY="$DISPLAY" XAUTHORITY=/tmp/home/xauth \
            quorvane
    ) >>"$log" 2>&1 &
    local window=$! picture=$cache/screen.xwd deadline=$((SECONDS + 60)) painted=
    while [ $SECONDS -lt $deadline ] && kill -0 "$window" 2>/dev/null; do
        if xwd -root -silent >"$picture" && [ "$(count_colours "$picture")" -gt 16 ]; then
            painted=yes
            break
        fi
        sleep 0.5
    done
    kill -0 "$window" 2>/dev/null || fail "the window program ended by itself"
    kill "$window"
    wait "$window" || true
    [ -n "$painted" ] || fail "the window painted nothing within a minute"
}

# Purging must take every file of the package with it.
check_purge() {
    local files path left=()
    files=$(in_root dpkg -L quorvane)
    apt_in_root purge quorvane >>"$log" 2>&1 || fail "apt-get purge failed"
    ! in_root dpkg -L quorvane >/dev/null 2>&1 || fail "dpkg still lists the package's files"
    while IFS= read -r path; do
        # Shared directories such as /usr/share stay; the package's own go.
        if [ -L "$root$path" ] || [ -f "$root$path" ]; then
            left+=("$path")
        fi
    done <<<"$files"
    for path in /usr/lib/quorvane /usr/share/doc/quorvane "$root"/usr/bin/quorvane*; do
        path=${path#"$root"}
        [ ! -e "$root$path" ] || left+=("$path")
    done
    [ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
}

# On the virtual display, inside the namespace.
if [ "${1:-}" = --window ]; then
    check_window
    exit 0
fi

# Inside a mount namespace of its own: every mount ends with it.
if [ "${1:-}" = --in-namespace ]; then
    deb=$2
    skip_status=77
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mkdir -p "$cache/archives"
    mount --bind "$cache/archives" "$root/var/cache/apt/archives"
    rm -f "$root/etc/resolv.conf"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    in_root apt-get update -qq >"$log" 2>&1 ||
        skip "the clean root cannot reach the package mirror (see $log)"
    cp "$deb" "$root/tmp/"
    apt_in_root install "/tmp/${deb##*/}" >>"$log" 2>&1 || fail "apt-get install failed"
    install -d -o 65534 -g 65534 "$root/tmp/home" "$root/tmp/home/out"
    install -d -m 700 -o 65534 -g 65534 "$root/tmp/home/run"

    version=$(sed -n 's/^project(Quorvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    as_user quorvane-cli --version | grep -qF "$version" ||
        fail "quorvane-cli --version does not say $version"
    as_user ffmpeg -nostdin -loglevel error -f lavfi -i sine=frequency=440:duration=2 \
        /tmp/home/tone.wav >>"$log" 2>&1 || fail "ffmpeg could not make the test sound"
    as_user quorvane-cli -p "MP3 Sound (MP3)" -o /tmp/home/out /tmp/home/tone.wav >>"$log" 2>&1 ||
        fail "quorvane-cli could not convert a WAV file to MP3"
    codec=$(as_user ffprobe -v error -show_entries stream=codec_name -of csv=p=0 \
        /tmp/home/out/tone.mp3) || fail "the converted file cannot be read"
    [ "$codec" = mp3 ] || fail "the converted file holds '$codec', not mp3"

    xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -nolisten tcp" \
        "$self" --window || exit 1
    check_purge
    exit 0
fi

if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
    skip "it needs root or sudo without a password"
fi
ensure_packages "${QUORVANE_PACKAGE_TEST_PACKAGES[@]}" >/dev/null 2>&1 ||
    skip "cannot install ${QUORVANE_PACKAGE_TEST_PACKAGES[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
"${sudo[@]}" unshare --mount true 2>/dev/null || skip "it cannot make a mount namespace here"

mkdir -p "$cache"
# Lintian's warnings are explained in the README; the test keeps them in its log.
scripts/package >"$log" 2>&1 || fail "scripts/package failed"
deb=$(tail -n 1 "$log")

if [ ! -s "$tarball" ]; then
    # The same package sources as this machine.
    sources=()
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -s "$file" ] && grep -q '^[^#]' "$file" && sources+=("$file")
    done
    "${sudo[@]}" mmdebstrap --mode=root --variant=apt --format=tar --quiet bookworm \
        "$tarball.part" "${sources[@]}" >"$cache/mmdebstrap.log" 2>&1 ||
        skip "mmdebstrap cannot make a clean Debian 12 root (see $cache/mmdebstrap.log)"
    "${sudo[@]}" mv "$tarball.part" "$tarball"
fi

# --one-file-system: a root left over keeps no mount, but never follow one.
"${sudo[@]}" rm -rf --one-file-system "$root"
"${sudo[@]}" mkdir "$root"
"${sudo[@]}" tar -xf "$tarball" -C "$root"
status=0
"${sudo[@]}" unshare --mount --propagation private "$self" --in-namespace "$deb" || status=$?
"${sudo[@]}" rm -rf --one-file-system "$root"
case $status in
0) echo "package: 1 passed, 0 failed" ;;
77) status=0 ;;
esac
exit $status

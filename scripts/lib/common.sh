# Shared by the scripts: the Debian packages the project needs, and the build steps.

QUORVANE_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgtest-dev libgmock-dev
    ffmpeg libavcodec-extra libavformat-dev libavutil-dev
    xvfb xauth fonts-liberation2 fonts-dejavu-core
    dbus-daemon clang-format
    appstream desktop-file-utils groff-base
)

# Only scripts/package and the package test need these.
QUORVANE_PACKAGING_PACKAGES=(debhelper dpkg-dev lintian)
QUORVANE_PACKAGE_TEST_PACKAGES=(mmdebstrap xvfb xauth x11-apps x11-utils)

# ensure_packages [PACKAGE...]: installs only what is missing of the given
# packages (default: the project's), so a second run prints nothing.
ensure_packages() {
    local missing=() pkg
    [ $# -gt 0 ] || set -- "${QUORVANE_PACKAGES[@]}"
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
}

# build_tree DIR [cmake options...]: configure once, then build incrementally.
# A tree made with other options is configured afresh, so that an option
# dropped from the call does not linger in its cache.
build_tree() {
    local dir=$1
    shift
    local stamp="$dir/quorvane-configure-options"
    if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$*" ]; then
        rm -f "$dir/CMakeCache.txt"
        cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
        printf '%s' "$*" >"$stamp"
    fi
    cmake --build "$dir" --parallel "$(nproc)" -- --quiet |
        { grep -v '^ninja: no work to do\.$' || true; }
}

# Fails, naming the files, when a C++ file of ours is not formatted with the
# checked-in style.
check_format() {
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
}

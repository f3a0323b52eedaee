# Shared by the scripts: the Debian packages the project needs, and the build steps.

QUORVANE_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
    ffmpeg libavcodec-extra
    xvfb xauth fonts-liberation2 fonts-dejavu-core
)

# Installs only what is missing, so a second run prints nothing.
ensure_packages() {
    local missing=() pkg
    for pkg in "${QUORVANE_PACKAGES[@]}"; do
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
build_tree() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    fi
    cmake --build "$dir" --parallel "$(nproc)" -- --quiet |
        { grep -v '^ninja: no work to do\.$' || true; }
}

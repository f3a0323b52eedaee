#!/usr/bin/env bash
# The files the desktop reads about the program.
#   desktop_files_test.sh validate-metainfo FILE   appstreamcli's verdict
#   desktop_files_test.sh validate-entry FILE      desktop-file-validate's verdict
#   desktop_files_test.sh install BUILD_DIR        an install under an odd prefix
# A checker that is not installed skips its test (exit 77).
set -euo pipefail

readonly skip=77
readonly app_id=test.vantrel.quorvane

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

validate_with() {
    local tool=$1
    shift
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed"
        exit $skip
    fi
    "$tool" "$@"
}

# The entry must start the program through PATH wherever it was installed, and
# every file the entry and the metainfo name must be there.
check_install() {
    local build=$1
    install_root=$(mktemp -d)
    trap 'rm -rf "$install_root"' EXIT
    local root=$install_root
    local prefix="/opt/odd prefix/quorvane-7"
    DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
    local top="$root$prefix"
    local entry="$top/share/applications/$app_id.desktop"
    local metainfo="$top/share/metainfo/$app_id.metainfo.xml"

    [[ -f $entry ]] || fail "no desktop entry at $entry"
    grep -qx 'Exec=quorvane %F' "$entry" || fail "Exec is $(grep '^Exec=' "$entry")"
    ! grep -qF -e "$prefix" -e "$root" "$entry" || fail "the entry names the install's path"
    [[ -x $top/bin/quorvane ]] || fail "bin/quorvane does not lead to the program"
    [[ $(readlink "$top/bin/quorvane") != /* ]] || fail "bin/quorvane is an absolute link"

    local icon
    icon=$(sed -n 's/^Icon=//p' "$entry")
    compgen -G "$top/share/icons/hicolor/*/apps/$icon.png" >/dev/null ||
        fail "no icon $icon in the theme"

    [[ -f $metainfo ]] || fail "no metainfo at $metainfo"
    local launchable
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
    [[ $launchable == "$app_id.desktop" && -f $top/share/applications/$launchable ]] ||
        fail "the metainfo launches '$launchable', which is not installed"
    grep -qF "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
}

case ${1:-} in
    validate-metainfo) validate_with appstreamcli validate --no-net "$2" ;;
    validate-entry) validate_with desktop-file-validate "$2" ;;
    install) check_install "$2" ;;
    *)
        echo "usage: $0 validate-metainfo FILE | validate-entry FILE | install BUILD_DIR" >&2
        exit 2
        ;;
esac

#!/usr/bin/env bash
# Installs a built Parlotex into a scratch DESTDIR and checks the files, then builds the Debian
# package with cpack and checks its contents and the dependencies it declares.
# Usage: scripts/check-install.sh [build directory, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

installed=(
    bin/parlotex
    share/applications/parlotex.desktop
    share/icons/hicolor/scalable/apps/parlotex.svg
)

echo "== install into a scratch DESTDIR =="
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
for file in "${installed[@]}"; do
    [ -f "$work/root/usr/$file" ] || fail "not installed: /usr/$file"
done
[ -x "$work/root/usr/bin/parlotex" ] || fail "/usr/bin/parlotex is not executable"
extra="$(cd "$work/root" && find . -type f | sed 's|^\./||' | sort |
    grep -vxF -f <(printf 'usr/%s\n' "${installed[@]}") || true)"
[ -z "$extra" ] || fail "installed besides: $extra"
grep -qx 'Exec=parlotex' "$work/root/usr/share/applications/parlotex.desktop" ||
    fail "the desktop entry does not run parlotex"
grep -qx 'Icon=parlotex' "$work/root/usr/share/applications/parlotex.desktop" ||
    fail "the desktop entry does not name the icon"

echo "== Debian package =="
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >cpack.log) ||
    { cat "$work/cpack.log"; exit 1; }
package="$(ls "$work"/parlotex_*.deb)"
echo "$(basename "$package")"
contents="$(dpkg-deb -c "$package" | awk '{print $NF}')"
for file in "${installed[@]}"; do
    grep -qx "\./usr/$file" <<<"$contents" || fail "not in the package: /usr/$file"
done
[ "$(dpkg-deb -f "$package" Package)" = parlotex ] || fail "the package is not named parlotex"
# The package names of a control field, one a line, without their versions.
names() { dpkg-deb -f "$package" "$1" | tr ',' '\n' | awk '{print $1}'; }
echo "Depends: $(dpkg-deb -f "$package" Depends)"
for needed in libqt6core6 libqt6gui6 libqt6network6 libqt6widgets6 libstdc++6 libc6 \
    qt6-qpa-plugins libqt6svg6 libssl3 qt6-translations-l10n; do
    names Depends | grep -qxF "$needed" || fail "Depends lacks $needed"
done

[ $status -eq 0 ] && echo "install and package: OK"
exit $status

#!/bin/sh
# Checks a Debian package of the launcher as dpkg sees it: the control fields (the run-time
# dependencies above all), that every installed file is in place under /usr, and that the packaged
# program runs. Usage: check_deb.sh kroveth_VERSION_ARCH.deb
set -u
deb=${1:?usage: check_deb.sh PACKAGE.deb}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

info=$(dpkg-deb --info "$deb") || { echo "FAIL: dpkg-deb cannot read $deb" >&2; exit 1; }
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
field() { dpkg-deb --field "$deb" "$1"; }

echo "$info"

[ "$(field Package)" = kroveth ] || fail "Package is '$(field Package)', not kroveth"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)', not games"
version=$(field Version)

# The libraries the launcher links, each as the Debian 12 package that ships it.
depends=$(field Depends)
for package in libc6 libstdc++6 libgcc-s1 libqt6core6 libqt6gui6 libqt6widgets6 libsodium23; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" || fail "Depends lacks $package: $depends"
done
echo "$depends" | grep -q -- '-dev' && fail "Depends names a development package: $depends"
recommends=$(field Recommends)
for package in shared-mime-info desktop-file-utils; do
    echo "$recommends" | grep -q "$package" || fail "Recommends lacks $package: $recommends"
done

expect_file() {
    echo "$contents" | grep -qx "\./$1" || fail "the package lacks /$1"
}
expect_file usr/bin/kroveth
expect_file usr/include/kroveth/kroveth_plugin.h
expect_file usr/share/doc/kroveth/plugins.md
expect_file usr/share/doc/kroveth/README.md
expect_file usr/lib/kroveth/examples/KroExample.so
expect_file usr/share/applications/kroveth.desktop
expect_file usr/share/metainfo/io.github.kroveth.Kroveth.metainfo.xml
for icon in apps/kroveth mimetypes/application-x-quake3-map mimetypes/application-x-kroveth-profile \
            mimetypes/application-x-quake3-demo; do
    for size in 16 24 32 48 64 128 256; do
        expect_file "usr/share/icons/hicolor/${size}x${size}/$icon.png"
    done
    expect_file "usr/share/icons/hicolor/scalable/$icon.svg"
done
outside=$(echo "$contents" | grep -v '^\./usr/' | grep -vx '\./')
[ -z "$outside" ] || fail "files outside /usr: $outside"
echo "$contents" | grep -q '^\./usr/local/' && fail "files under /usr/local"

# The packaged files themselves, unpacked.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
program="$unpacked/usr/bin/kroveth"
[ "$("$program" --version)" = "Kroveth $version" ] || fail "kroveth --version says '$("$program" --version)', the package is $version"
"$program" --help | grep -q GameExe || fail "kroveth --help does not explain GameExe"
grep -q "<release version=\"$version\"" "$unpacked/usr/share/metainfo/io.github.kroveth.Kroveth.metainfo.xml" ||
    fail "the metainfo's releases do not name version $version"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$unpacked/usr/share/applications/kroveth.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net --no-color "$unpacked/usr/share/metainfo/io.github.kroveth.Kroveth.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate"
fi

if [ "$failures" -ne 0 ]; then
    echo "$deb: $failures check(s) failed" >&2
    exit 1
fi
echo "$deb: the package checks passed"

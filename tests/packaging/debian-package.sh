#!/usr/bin/env bash
# cpack -G DEB into a throwaway folder: the package's metadata, dependencies, conffiles and maintainer
# scripts by dpkg-deb, its files extracted with dpkg -x, and, as root, an install into a throwaway root
# with dpkg --root that registers the configuration as a conffile and keeps an edit over a reinstall.
#   debian-package.sh <build folder> <version> <configuration folder>
set -euo pipefail
build=$1 version=$2 confdir=$3
source "$(dirname "$0")/installed-tree.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (see packaging/debian-packages)"; exit 77; }
done

work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$work/out/zentary_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
while read -r name want; do
  [ "$(field "$name")" = "$want" ] || fail "$name is '$(field "$name")', not '$want'"
done <<FIELDS
Package zentary
Version $version
Architecture $arch
Section misc
Priority optional
FIELDS
for name in Maintainer Homepage Description; do
  [ -n "$(field "$name")" ] || fail "no $name"
done
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
  fail "Maintainer is not 'Name <address>': $(field Maintainer)"
[[ "$(field Homepage)" =~ ^https:// ]] || fail "Homepage is not a web address: $(field Homepage)"

# Depends: what the programs link (dpkg-shlibdeps), and what they start or load at run time.
packages_of() { field "$1" | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g' | grep .; }
depends=$(packages_of Depends)
for package in libc6 libqt6core6 libqt6widgets6 libqt6sql6 libqt6printsupport6 libsodium23 libsystemd0 libx11-6 \
               libxss1 postgresql-15 openssl libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins; do
  grep -qx "$package" <<<"$depends" || fail "Depends lacks $package: $(field Depends)"
done
grep -qx xdg-utils <<<"$(packages_of Recommends)" || fail "Recommends lacks xdg-utils: $(field Recommends)"

# The configuration is a conffile; the maintainer scripts are there and runnable.
[ "$(dpkg-deb -I "$deb" conffiles)" = "$confdir/ztserver.conf" ] || fail "conffiles: $(dpkg-deb -I "$deb" conffiles)"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf -)
for script in postinst prerm postrm; do
  grep -qE "^-rwxr-xr-x .* \./$script$" <<<"$control" || fail "no runnable $script: $control"
done

# The file list, and the tree it makes.
listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
! grep -E '(^|/)(tests?|bench)(/|$)|_test$|_bench$' <<<"$listing" || fail "the package holds tests or benchmarks"
grep -qx "./usr/bin/zentary" <<<"$listing" || fail "the package lists no ./usr/bin/zentary"
dpkg -x "$deb" "$work/extracted"
check_installed_tree "$work/extracted" /usr "$confdir"
echo "package: ok"

if [ "$(id -u)" != 0 ]; then
  echo "dpkg --root: left out, it needs root"
  exit 0
fi
# Installed into a root of its own (the scripts run here with DPKG_ROOT set, as they must for dpkg --root).
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
in_root() {
  dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless "$@" </dev/null \
    >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --root $* failed"; }
}
install_deb() { in_root -i "$deb"; }
install_deb
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Conffiles}\n' zentary |
  grep -q "^ $confdir/ztserver.conf [0-9a-f]\{32\}$" ||
  fail "dpkg does not hold $confdir/ztserver.conf as a conffile"
if command -v systemd-sysusers >/dev/null; then
  grep -q '^zentary:' "$root/etc/passwd" || fail "the postinst made no user zentary in the root"
fi
printf 'port = 5999\n' >>"$root$confdir/ztserver.conf"
install_deb
grep -qx 'port = 5999' "$root$confdir/ztserver.conf" || fail "the reinstall dropped the edited configuration"
# A removal keeps the administrator's configuration and nothing else of ours; a purge takes that too.
in_root -r zentary
[ ! -e "$root/usr/bin/zentary" ] && [ ! -e "$root/usr/lib/zentary/libidlesens.so" ] ||
  fail "the removal left the programs"
grep -qx 'port = 5999' "$root$confdir/ztserver.conf" || fail "the removal dropped the edited configuration"
in_root -P zentary
[ ! -e "$root$confdir/ztserver.conf" ] || fail "the purge left $confdir/ztserver.conf"
echo "dpkg --root: installed, edited configuration kept over a reinstall and a removal, purged"

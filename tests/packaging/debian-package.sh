#!/usr/bin/env bash
# cpack -G DEB into a throwaway folder: the workstation's package (zentary) and the server's
# (zentary-server), each with its metadata, dependencies, conffiles and maintainer scripts read by
# dpkg-deb and its files extracted with dpkg -x; a workstation's package pulls in no database server and no
# systemd, and the server's says that it needs both. As root, both are installed into a throwaway root with
# dpkg --root, where the server's configuration is a conffile whose edit outlasts a reinstall, and over the
# single package zentary of 2.1, which held the server's files too.
#   debian-package.sh <build folder> <package version> <configuration folder>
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
declare -A deb=([workstation]=$work/out/zentary_${version}_$arch.deb [server]=$work/out/zentary-server_${version}_$arch.deb)
for part in workstation server; do
  [ -f "${deb[$part]}" ] || fail "no $(basename "${deb[$part]}"): $(ls "$work/out")"
done
[ "$(ls "$work/out"/*.deb | wc -l)" = 2 ] || fail "other packages than the two: $(ls "$work/out")"

field() { dpkg-deb -f "${deb[$1]}" "$2"; }
# A field's package names, one a line, without versions; alternatives count each.
packages_of() { field "$1" "$2" | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g' | grep . || true; }
for part in workstation server; do
  name=zentary
  [ "$part" = workstation ] || name=zentary-server
  while read -r key want; do
    [ "$(field $part "$key")" = "$want" ] || fail "$part: $key is '$(field $part "$key")', not '$want'"
  done <<FIELDS
Package $name
Version $version
Architecture $arch
Section misc
Priority optional
FIELDS
  for key in Maintainer Homepage Description; do
    [ -n "$(field $part "$key")" ] || fail "$part: no $key"
  done
  [[ "$(field $part Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "$part: Maintainer is not 'Name <address>': $(field $part Maintainer)"
  [[ "$(field $part Homepage)" =~ ^https:// ]] || fail "$part: Homepage is not a web address: $(field $part Homepage)"
done
# Up to 2.1-1 the single package zentary held the server's files: the server's takes them over, and that
# zentary cannot stay beside it.
while read -r part key want; do
  [ "$(field $part "$key")" = "$want" ] || fail "$part: $key is '$(field $part "$key")', not '$want'"
done <<TAKEOVER
server Replaces zentary (<< $version)
server Breaks zentary (<< $version)
workstation Replaces
workstation Breaks
TAKEOVER
[ "$(field workstation Description | head -1)" != "$(field server Description | head -1)" ] ||
  fail "both packages have the summary '$(field server Description | head -1)'"

# Depends: what each package's programs link (dpkg-shlibdeps), and what they start or load at run time.
# The workstation's needs no database server, no systemd and none of the server's tools; the server's
# needs no Qt and no X.
while read -r part key want refused; do
  listed=$(packages_of "$part" "$key")
  for package in ${want//,/ }; do
    grep -qx "$package" <<<"$listed" || fail "$part: $key lacks $package: $(field "$part" "$key")"
  done
  for pattern in ${refused//,/ }; do
    ! grep -x "$pattern" <<<"$listed" || fail "$part: $key holds $pattern: $(field "$part" "$key")"
  done
done <<DEPENDS
workstation Depends libc6,libqt6core6,libqt6widgets6,libqt6sql6,libqt6printsupport6,libsodium23,libx11-6,libxss1,libqt6sql6-sqlite,libqt6sql6-psql,qt6-qpa-plugins postgresql.*,systemd.*,libsystemd0,openssl
workstation Recommends xdg-utils postgresql.*,systemd.*
server Depends libc6,libsystemd0,postgresql-15,openssl,systemd libqt6.*,qt6-.*,libx11.*,libxss1
DEPENDS

# The configuration is the server's conffile; the maintainer scripts, which make the service's user and
# tell systemd of the unit, are the server's and runnable. The workstation's package has no conffile, and
# its scripts (cpack's ldconfig calls, if any) know nothing of systemd.
[ "$(dpkg-deb -I "${deb[server]}" conffiles)" = "$confdir/ztserver.conf" ] ||
  fail "server: conffiles: $(dpkg-deb -I "${deb[server]}" conffiles)"
control() { dpkg-deb --ctrl-tarfile "${deb[$1]}" | tar -tvf -; }
for script in postinst prerm postrm; do
  grep -qE "^-rwxr-xr-x .* \./$script$" <<<"$(control server)" || fail "server: no runnable $script: $(control server)"
done
! grep -qE " \./conffiles$" <<<"$(control workstation)" || fail "workstation: holds conffiles: $(control workstation)"
dpkg-deb -e "${deb[workstation]}" "$work/workstation-control"
! grep -lE 'systemd|systemctl|sysusers|zentary' "$work/workstation-control"/post* "$work/workstation-control"/pre* 2>/dev/null ||
  fail "workstation: its maintainer scripts set the service up"

# The file lists, and the trees they make, each alone and both together.
for part in workstation server; do
  listing=$(dpkg-deb -c "${deb[$part]}" | awk '{ print $6 }')
  ! grep -E '(^|/)(tests?|bench)(/|$)|_test$|_bench$' <<<"$listing" || fail "$part: the package holds tests or benchmarks"
  dpkg -x "${deb[$part]}" "$work/$part"
  check_installed_tree "$work/$part" /usr "$confdir" "$part"
  dpkg -x "${deb[$part]}" "$work/both"
done
check_installed_tree "$work/both" /usr "$confdir"
echo "packages: ok"

if [ "$(id -u)" != 0 ]; then
  echo "dpkg --root: left out, it needs root"
  exit 0
fi
# Installed into a root of its own (the scripts run here with DPKG_ROOT set, as they must for dpkg --root).
new_root() {
  root=$work/$1
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
}
new_root root
in_root() {
  dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless "$@" </dev/null \
    >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --root $* failed"; }
}
in_root -i "${deb[workstation]}"
[ ! -e "$root/etc/passwd" ] || ! grep -q '^zentary:' "$root/etc/passwd" || fail "the workstation's package made the user zentary"
in_root -i "${deb[server]}"
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Conffiles}\n' zentary-server |
  grep -q "^ $confdir/ztserver.conf [0-9a-f]\{32\}$" ||
  fail "dpkg does not hold $confdir/ztserver.conf as a conffile"
if command -v systemd-sysusers >/dev/null; then
  grep -q '^zentary:' "$root/etc/passwd" || fail "the postinst made no user zentary in the root"
fi
printf 'port = 5999\n' >>"$root$confdir/ztserver.conf"
in_root -i "${deb[server]}"
grep -qx 'port = 5999' "$root$confdir/ztserver.conf" || fail "the reinstall dropped the edited configuration"
# A removal keeps the administrator's configuration and nothing else of the server's, and leaves the
# workstation's package whole; a purge takes the configuration too.
in_root -r zentary-server
[ ! -e "$root/usr/libexec/zentary/ztserver" ] && [ ! -e "$root/usr/lib/systemd/system/ZentaryServer.service" ] ||
  fail "the removal left the server's programs"
[ -e "$root/usr/bin/zentary" ] || fail "the server's removal took the client"
grep -qx 'port = 5999' "$root$confdir/ztserver.conf" || fail "the removal dropped the edited configuration"
in_root -P zentary-server
[ ! -e "$root$confdir/ztserver.conf" ] || fail "the purge left $confdir/ztserver.conf"
in_root -r zentary
[ ! -e "$root/usr/bin/zentary" ] && [ ! -e "$root/usr/lib/zentary/libidlesens.so" ] || fail "the removal left the client"
echo "dpkg --root: both installed, the edited configuration kept over a reinstall and a removal, purged"

# An upgrade from 2.1's single package zentary, which held the client and the server's files: a stand-in
# with the same paths and conffile. Both new packages install over it in one go; the server's takes its
# files and the edited configuration over, and nothing is left to the old package.
new_root upgrade
old=$work/old-zentary
for part in workstation server; do dpkg -x "${deb[$part]}" "$old"; done
mkdir -p "$old/DEBIAN"
cat >"$old/DEBIAN/control" <<CONTROL
Package: zentary
Version: 2.1
Architecture: $arch
Maintainer: $(field workstation Maintainer)
Description: the single package of 2.1
CONTROL
echo "$confdir/ztserver.conf" >"$old/DEBIAN/conffiles"
dpkg-deb --root-owner-group -b "$old" "$work/zentary_2.1_$arch.deb" >/dev/null
in_root -i "$work/zentary_2.1_$arch.deb"
printf 'port = 5998\n' >>"$root$confdir/ztserver.conf"
# The server's first, which the old package's files are in the way of; --auto-deconfigure as apt passes it,
# for the old zentary that the server's package breaks until it is upgraded too.
in_root --auto-deconfigure -i "${deb[server]}" "${deb[workstation]}"
for path in usr/libexec/zentary/ztserver usr/lib/systemd/system/ZentaryServer.service "${confdir#/}/ztserver.conf"; do
  [ "$(dpkg-query --admindir="$root/var/lib/dpkg" -S "/$path" 2>/dev/null)" = "zentary-server: /$path" ] ||
    fail "after the upgrade /$path is not the server's: $(dpkg-query --admindir="$root/var/lib/dpkg" -S "/$path" 2>&1)"
done
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Version}' zentary)" = "$version" ] || fail "zentary was not upgraded"
grep -qx 'port = 5998' "$root$confdir/ztserver.conf" || fail "the upgrade dropped the edited configuration"
echo "dpkg --root: the split packages upgrade 2.1's single package"

#!/usr/bin/env bash
# An install over an older one, which kept ztserver.conf itself beside ztsvcctl: the administrator's edited
# file moves to the configuration folder, the old place becomes the link, and a second install keeps it.
set -euo pipefail
build=$1 prefix=$2 confdir=$3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
old="$dest$prefix/libexec/zentary/ztserver.conf"
mkdir -p "$(dirname "$old")"
printf 'port = 5999\n' >"$old"
for run in 1 2; do
  DESTDIR=$dest cmake --install "$build" >/dev/null
  [ -L "$old" ] || { echo "run $run: $old is not the link"; exit 1; }
  grep -qx 'port = 5999' "$dest$confdir/ztserver.conf" || { echo "run $run: the edited setting is gone"; exit 1; }
done
echo "kept"

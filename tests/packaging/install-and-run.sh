#!/usr/bin/env bash
# cmake --install into a throwaway root: the tree a Linux desktop and systemd expect, a desktop entry that
# passes desktop-file-validate, and the installed client run once from there on a display of its own.
# The client logs on the employee of a saved logon, which loads the installed activity library; its Help
# Contents opens the installed help page; SIGTERM closes it as a logout does.
#   install-and-run.sh <build folder> <zt_seed_office> <configuration folder>
set -euo pipefail
build=$1 seed=$2 confdir=$3
here=$(dirname "$0")
source "$here/installed-tree.sh"

for tool in desktop-file-validate xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (see packaging/debian-packages)"; exit 77; }
done

work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT

# Another prefix than the build's, so that what the install writes follows the install, not the build.
root=$work/root prefix=/usr
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "the install failed"; }
check_installed_tree "$root" "$prefix" "$confdir"
desktop-file-validate "$root$prefix/share/applications/zentary.desktop" || fail "the desktop entry does not validate"
echo "tree: ok"

# The installed client, on a display of its own.
xvfb-run -a -s "-screen 0 1280x1024x24" "$here/run-installed-client.sh" "$root" "$prefix" "$seed" "$work"
echo "installed and ran"

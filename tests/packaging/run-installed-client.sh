#!/usr/bin/env bash
# The installed client, run once on the display of xvfb-run, from nothing but the installed tree: a saved
# employee logon loads the activity library from <prefix>/lib/zentary, Help Contents opens the help page of
# <prefix>/share/zentary/help, and SIGTERM closes the board as a logout does, with its settings saved.
#   run-installed-client.sh <root> <prefix> <zt_seed_office> <work folder>
set -euo pipefail
root=$1 prefix=$2 seed=$3 work=$4
program=$root$prefix/bin/zentary
library=$root$prefix/lib/zentary/libidlesens.so
help_page=$root$prefix/share/zentary/help/index.html
log=$work/client.log

client_pid=
fail() {
  echo "FAIL: $*"
  [ ! -s "$log" ] || { echo "--- the client's output:"; cat "$log"; }
  echo "--- its windows on the display:"
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do echo "$(xdotool getwindowname "$w")"; done
  exit 1
}
trap '[ -z "$client_pid" ] || kill -KILL "$client_pid" 2>/dev/null || true' EXIT

# Waits until the command succeeds; the client ending first, or no success in a minute, fails.
wait_for() {
  local what=$1 tries=600
  shift
  until "$@" >/dev/null 2>&1; do
    kill -0 "$client_pid" 2>/dev/null || fail "the client ended before $what"
    (( --tries > 0 )) || fail "no $what"
    sleep 0.1
  done
}
visible_window() { xdotool search --onlyvisible --name "$1" | head -n1 | grep .; }

# Settings, data and the runtime folder of its own; whatever it opens goes to the stand-in xdg-open.
home=$work/home
mkdir -p "$home/config/zentary" "$home/xdg" "$home/data" "$home/cache" "$home/runtime" "$work/bin"
chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_CONFIG_DIRS=$home/xdg XDG_DATA_HOME=$home/data \
       XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=xcb
unset LD_LIBRARY_PATH
opened=$work/opened
cat >"$work/bin/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$@" >>"$opened"
STANDIN
chmod 755 "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

# An office on the embedded database, and the saved logon of its first employee, Anna Berg, who has no
# password yet.
"$seed" 3 || fail "cannot seed the office"
settings=$XDG_CONFIG_HOME/zentary/current-user.reg
printf '[Software\\Vostrand\\Zentary\\Logon]\n"User"=string:"Berg, Anna"\n"Save Password"=string:"Yes"\n' >"$settings"
chmod 600 "$settings"

cd "$work"
"$program" >"$log" 2>&1 &
client_pid=$!

# The logon loads the library, then asks for a first password, which she declines.
wait_for "activity library from $library" grep -qF " $library" "/proc/$client_pid/maps"
wait_for "Set Password dialog" visible_window '^Set Password$'
xdotool windowfocus --sync "$(visible_window '^Set Password$')" key Escape
wait_for "board window of Anna Berg at her desk" visible_window '^Zentary - Anna Berg \(Desk\)$'

# Help, Contents by the keyboard: the menu's popup is the program's one other window.
board=$(visible_window '^Zentary - Anna Berg')
menu_shown() { xdotool search --onlyvisible --class zentary | grep -vx "$board" | grep -q .; }
xdotool windowfocus --sync "$board" key alt+h
wait_for "Help menu" menu_shown
xdotool key c
wait_for "help page opened" grep -qxF "file://$help_page" "$opened"

# Nothing of the build tree: the program and the library it maps are the installed ones.
ours=$(awk '{ print $6 }' "/proc/$client_pid/maps" | grep -E '/(zentary|libidlesens\.so)$' | sort -u)
[ "$ours" = "$(printf '%s\n' "$program" "$library" | sort)" ] || fail "the client maps $(echo $ours)"
! grep -q "activity library is not loaded" "$log" || fail "the activity library did not load"

# The logout's close: the own status asks for an away status (its ten-second countdown picks Home), then the board
# saves its settings and the program ends with success.
kill -TERM "$client_pid"
tries=600
# bash reaps its child as it ends and keeps the status for wait.
until [ ! -e "/proc/$client_pid" ] || [ "$(awk '{ print $3 }' "/proc/$client_pid/stat" 2>/dev/null)" = Z ]; do
  (( --tries > 0 )) || fail "the client did not end after SIGTERM"
  sleep 0.1
done
status=0
wait "$client_pid" || status=$?
client_pid=
[ "$status" = 0 ] || fail "the client ended with status $status after SIGTERM"
grep -q '^"Sort Order"=' "$settings" || fail "the board did not save its settings at the close"
echo "ran: board up, library and help found, closed"

#!/usr/bin/env bash
# A program's answer to a command line it is not to run on: the exit status wanted, and its usage, on
# standard output for status 0 (--help) and on standard error otherwise, with nothing on standard output.
#   program-usage.sh <status> <program> [arguments...]
set -uo pipefail
want=$1
shift
err=$(mktemp)
trap 'rm -f "$err"' EXIT
out=$("$@" 2>"$err" </dev/null)
status=$?
fail() { echo "FAIL: $* (status $status)"; echo "standard output:"; echo "$out"; echo "standard error:"; cat "$err"; exit 1; }
[ "$status" = "$want" ] || fail "$(basename "$1") ${*:2}: status $status, not $want"
if [ "$want" = 0 ]; then
  [[ "$out" == "usage: "* ]] || fail "no usage on standard output"
else
  grep -q '^usage: ' "$err" || fail "no usage on standard error"
  [ -z "$out" ] || fail "standard output is not empty"
fi
echo "ok: $(basename "$1") ${*:2}"

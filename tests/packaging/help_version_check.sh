#!/usr/bin/env bash
# `sumcrow --help` and `sumcrow --version` answer on standard output and end
# with status 0 without a window, with no display, no X authority and no Qt
# platform to reach, also when files stand beside the option; files alone still
# start the window, which needs a display and so fails here.
# Usage: help_version_check.sh path/to/sumcrow VERSION
set -euo pipefail
program=${1:?usage: help_version_check.sh path/to/sumcrow VERSION}
version=${2:?usage: help_version_check.sh path/to/sumcrow VERSION}
work=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-help.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "help_version_check: FAIL: $*" >&2; exit 1; }

headless() {
  env -i PATH="$PATH" HOME="$work" XDG_CONFIG_HOME="$work/config" timeout 20 "$program" "$@"
}

while IFS='|' read -r arguments expected; do
  status=0
  # shellcheck disable=SC2086 # the arguments of a case are split on purpose
  headless $arguments > "$work/out" 2> "$work/err" || status=$?
  [ "$status" = 0 ] || fail "'sumcrow $arguments' ended with $status: $(cat "$work/err")"
  grep -qx -- "$expected" "$work/out" || fail "'sumcrow $arguments' printed no line '$expected': $(cat "$work/out")"
  [ ! -s "$work/err" ] || fail "'sumcrow $arguments' complained: $(cat "$work/err")"
done <<CASES
--version|Sumcrow $version
--help|Usage: sumcrow \[QT-OPTION...\] \[FILE...\]
-h|Usage: sumcrow \[QT-OPTION...\] \[FILE...\]
disc.iso --version|Sumcrow $version
-platform xcb --help a.md5|Usage: sumcrow \[QT-OPTION...\] \[FILE...\]
--check SHA256SUMS --help|       sumcrow \[QT-OPTION...\] --check FILE
CASES
grep -q -- '-platform' "$work/out" || fail "the usage names no Qt option"

# Without an option, the program wants its window: no display, no success.
status=0
headless disc.iso > /dev/null 2>&1 || status=$?
[ "$status" != 0 ] || fail "'sumcrow disc.iso' without a display reported success"
echo "help_version_check: passed"

#!/usr/bin/env bash
# Checks the two package sets of scripts/install-deps.sh against stand-ins for dpkg-query,
# apt-get and sudo: starting the program must not pull in the test tools, testing must get
# everything running needs, and the list is printed before apt-get runs.
set -euo pipefail
script=$1
shim=$(mktemp -d)
trap 'rm -rf "$shim"' EXIT

# nothing is installed; apt-get notes its arguments in the same stream as the script
printf '#!/bin/sh\nexit 1\n' >"$shim/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*"\n' >"$shim/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$shim/sudo"
chmod +x "$shim"/*

fail() { echo "FAIL: $*" >&2; exit 1; }
packages_of() { sed -n 's/^apt-get install -y -qq --no-install-recommends //p' <<<"$1" | tr ' ' '\n' | sort; }

run_out=$(PATH="$shim:$PATH" bash "$script" run)
test_out=$(PATH="$shim:$PATH" bash "$script" test extra-pkg)
run_pkgs=$(packages_of "$run_out")
test_pkgs=$(packages_of "$test_out")
[ -n "$run_pkgs" ] || fail "run set installed nothing"

for tool in clang libclang-rt-14-dev unzip desktop-file-utils appstream; do
  grep -qx "$tool" <<<"$run_pkgs" && fail "run set installs test tool $tool"
  grep -qx "$tool" <<<"$test_pkgs" || fail "test set lacks $tool"
done
for need in qtbase5-dev libhidapi-dev libxlsxwriter-dev libqcustomplot-dev xvfb; do
  grep -qx "$need" <<<"$run_pkgs" || fail "run set lacks $need"
done
missing=$(comm -23 <(echo "$run_pkgs") <(echo "$test_pkgs"))
[ -z "$missing" ] || fail "test set lacks run packages: $missing"
grep -qx extra-pkg <<<"$test_pkgs" || fail "extra package on the command line ignored"

for out in "$run_out" "$test_out"; do
  first_apt=$(grep -n '^apt-get' <<<"$out" | head -1 | cut -d: -f1)
  announce=$(grep -n '^Installing' <<<"$out" | head -1 | cut -d: -f1)
  [ -n "$announce" ] && [ "$announce" -lt "$first_apt" ] || fail "apt-get ran before the list was printed"
done

status=0
PATH="$shim:$PATH" bash "$script" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "no set named: exit $status, expected 2"
echo "PASS"

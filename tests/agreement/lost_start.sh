#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# windows_agreement survives wine losing a program at its start: the
# comparison runs against the Windows build through a wine that loses the
# first start of every program, and must pass; through one that loses every
# start, it must fail rather than pass on runs that did nothing.
#
#   lost_start.sh LINUX_CLI WINDOWS_BUILD_DIR
#
# Exits 77 (skipped) when the Windows build has not been made.
set -euo pipefail

linux_cli=$1
windows_build=$(readlink -f "$2")
agreement=$(dirname "$(readlink -f "$0")")/windows_agreement.sh
if [[ ! -x $windows_build/wine-run || ! -f $windows_build/bin/homofon-cli.exe ]]; then
  echo "no Windows build in $windows_build"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A Windows build whose wine-run loses starts as `losing` says: "first"
# loses every other start, beginning with the first; "all" loses each.
fake_build() {  # fake_build DIR LOSING
  mkdir -p "$1"
  ln -s "$windows_build/bin" "$1/bin"
  cat >"$1/wine-run" <<SCRIPT
#!/bin/sh
if [ "$2" = all ] || [ ! -e "$1/lost" ]; then
  touch "$1/lost"
  echo "wine client error:0: recvmsg: Connection reset by peer" >&2
  exit 1
fi
rm -f "$1/lost"
exec "$windows_build/wine-run" "\$@"
SCRIPT
  chmod +x "$1/wine-run"
}

fake_build "$work/first" first
fake_build "$work/all" all
failures=0
if "$agreement" "$linux_cli" "$work/first" >"$work/first.log" 2>&1; then
  lost=$(grep -c 'at its start' "$work/first.log" || true)
  echo "ok: the comparison passes when wine loses the first start of each program ($lost lost)"
  if ((lost == 0)); then
    echo "FAILED: no lost start was seen"
    failures=1
  fi
else
  echo "FAILED: a lost first start failed the comparison"
  tail -n 20 "$work/first.log"
  failures=1
fi
if "$agreement" "$linux_cli" "$work/all" >"$work/all.log" 2>&1; then
  echo "FAILED: the comparison passed with a wine that runs nothing"
  failures=1
else
  echo "ok: a wine that loses every start fails the comparison"
fi
((failures == 0))

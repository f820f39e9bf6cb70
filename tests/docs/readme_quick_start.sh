#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's quick start works as written. Its command lines run one after
# another, in one shell, in a fresh folder laid out as a clone is after ./run
# (the build's programs and key in build/bin/), and the letter they encode
# must come back whole from their decode; and they leave that clone as they
# found it (what they write goes elsewhere).
#
#   readme_quick_start.sh README BIN_DIR
set -uo pipefail

readme=$(readlink -f "$1")
bin_dir=$(readlink -f "$2")

# The quick start's commands: the indented lines of its section.
mapfile -t lines < <(awk '
  /^## / { in_section = ($0 == "## Quick start") }
  in_section && /^    / { sub(/^    /, ""); print }' "$readme")

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# A quick start that lost its commands would pass without them.
for wanted in 'homofon-cli keygen' 'homofon-cli encode' 'homofon-cli decode' 'homofon-cli attack'; do
  printf '%s\n' "${lines[@]}" | grep -q -- "$wanted" || fail "the quick start has no '$wanted' line"
done
((failures == 0)) || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone=$work/clone
mkdir -p "$clone/build" "$work/home" "$work/tmp"
ln -s "$bin_dir" "$clone/build/bin"
cd "$clone" || exit 1
export HOME=$work/home
# Temporary folders it makes are this test's, and go with it.
export TMPDIR=$work/tmp

decode_output=
for i in "${!lines[@]}"; do
  line=${lines[$i]}
  # ./run and ./test install packages and build this tree: the build that
  # runs this test has done that already.
  if [[ $line == ./run* || $line == ./test* ]]; then
    echo "skipped: $line"
    continue
  fi
  eval "$line" </dev/null >"$work/$i.out" 2>"$work/$i.err"
  status=$?
  if ((status != 0)); then
    fail "status $status: $line"
    sed 's/^/  stderr: /' "$work/$i.err"
    continue
  fi
  echo "ok: $line"
  if [[ $line == *"homofon-cli decode"* && $line != *" -o "* ]]; then
    decode_output=$work/$i.out
  fi
done

# A newcomer's checkout stays as it was cloned: the key, the letter and its
# codes are written where the quick start went.
left=$(cd "$clone" && find . -mindepth 1 ! -path ./build ! -path ./build/bin -print)
[[ -z $left ]] || fail "the quick start left files in the checkout: $(tr '\n' ' ' <<<"$left")"
[[ $PWD != "$clone" ]] || fail "the quick start's commands ran in the checkout"

# The commands ran the programs of this build, through the PATH the quick
# start sets, not some other homofon-cli.
found=$(type -P homofon-cli)
[[ $found == "$clone/build/bin/homofon-cli" ]] ||
  fail "homofon-cli is ${found:-not found} on the quick start's PATH, not build/bin/homofon-cli"

if [[ ! -s letter.txt ]]; then
  fail "the quick start wrote no letter.txt"
elif [[ -z $decode_output ]]; then
  fail "no decode line of the quick start wrote to standard output"
elif ! cmp -s letter.txt "$decode_output"; then
  fail "decode did not give the letter back"
  echo "  letter:  $(cat letter.txt)"
  echo "  decoded: $(cat "$decode_output")"
fi
# The letter went out as codes: digits alone, not a letter of the text.
if [[ ! -s letter.enc ]]; then
  fail "the quick start wrote no letter.enc"
elif LC_ALL=C grep -q '[^0-9]' letter.enc; then
  fail "letter.enc holds more than codes: $(head -c 200 letter.enc)"
fi

((failures == 0))

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The examples of the README's section on reading other homophonic ciphers
# and of the manual page run as written, with this build's programs: the
# README's in a folder where docs/ is the checkout's (the ciphers they read),
# one after another in one shell; the manual page's in a scratch folder, its
# ~ a scratch home. Each must end with status 0, and the section must show
# each of the attack's options that it tells of.
#
#   examples_run.sh README MANUAL_PAGE_SOURCE BIN_DIR
set -uo pipefail

readme=$(readlink -f "$1")
manual=$(readlink -f "$2")
bin_dir=$(readlink -f "$3")
checkout=$(dirname "$readme")

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The indented lines of the README's section, and the lines between .nf and
# .fi of the manual page's [EXAMPLES], its escaped minus signs as typed.
mapping=$(awk '
  /^### / { in_section = ($0 == "### Reading other homophonic ciphers") }
  /^## / { in_section = 0 }
  in_section && /^    / { sub(/^    /, ""); print }' "$readme")
mapfile -t readme_lines <<<"$mapping"
mapfile -t manual_lines < <(awk '
  /^\[/ { in_examples = ($0 == "[EXAMPLES]") }
  in_examples && /^\.fi/ { shown = 0 }
  in_examples && shown { gsub(/\\-/, "-"); print }
  in_examples && /^\.nf/ { shown = 1 }' "$manual")

for wanted in --report --key-table --start --fix-from --divider --nulls --crib-at --each --spaced \
              --transform --find-transposition \
              --readings digits: --effort; do
  printf '%s\n' "${readme_lines[@]}" | grep -q -- "$wanted" ||
    fail "the README's section has no example of $wanted"
done
for form in groups chars words digits; do
  [[ $form == groups ]] && pattern='homofon-cli attack (--crib|letter)' || pattern="--symbols $form"
  printf '%s\n' "${manual_lines[@]}" | grep -Eq -- "$pattern" ||
    fail "the manual page has no example of the $form form"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$bin_dir:$PATH"
export TMPDIR=$work
run_lines() {
  local folder=$1
  shift
  local i=0
  for line in "$@"; do
    i=$((i + 1))
    (cd "$folder" && eval "$line") </dev/null >"$work/out.$i" 2>"$work/err.$i"
    local status=$?
    if ((status != 0)); then
      fail "status $status: $line"
      sed 's/^/  stderr: /' "$work/err.$i" | head -5
    else
      echo "ok: $line"
    fi
  done
}

mkdir -p "$work/readme" "$work/manual" "$work/home"
ln -s "$checkout/docs" "$work/readme/docs"
before=$(cd "$checkout/docs" && find . | sort)
run_lines "$work/readme" "${readme_lines[@]}"
after=$(cd "$checkout/docs" && find . | sort)
[[ $before == "$after" ]] || fail "the README's examples left files in docs/"
HOME=$work/home run_lines "$work/manual" "${manual_lines[@]}"

((failures == 0))

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Linux and the Windows homofon-cli must agree byte for byte: what one
# encodes the other decodes to the same text (the codes themselves are drawn
# afresh by every run, so only the shape of the lines is the same), and
# libraries that either writes read the same on the other.
#
#   windows_agreement.sh LINUX_CLI WINDOWS_BUILD_DIR [LLVM_READOBJ]
#
# Exits 77 (skipped) when the Windows build has not been made.
set -euo pipefail

linux_cli=$1
windows_build=$2
readobj=${3:-}
windows_cli=$windows_build/bin/homofon-cli.exe
wine_run=$windows_build/wine-run
if [[ ! -x $wine_run || ! -f $windows_cli ]]; then
  echo "no Windows build in $windows_build (cmake --preset windows && cmake --build --preset windows)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# Runs the Windows program; paths given to it are named from drive Z:, which
# wine maps to the host's root. Now and then wine loses a program at its
# start, which then ran nothing and says only "wine client error:..."; such a
# run is made once more (as the Windows suite runs such a test again), and
# what it says then stands.
windows() {
  local status attempt
  for attempt in 1 2; do
    status=0
    "$wine_run" "$windows_cli" "$@" 2>"$work/wine.err" || status=$?
    if ((attempt == 1 && status != 0)) && grep -q '^wine client error' "$work/wine.err"; then
      echo "wine lost homofon-cli.exe $1 at its start ($(head -n 1 "$work/wine.err")); once more" >&2
      continue
    fi
    cat "$work/wine.err" >&2
    return "$status"
  done
}
same() {  # same LABEL FILE1 FILE2
  if cmp -s "$2" "$3"; then echo "ok: $1"; else fail "$1 ($2 and $3 differ)"; fi
}
# The length of every line of a file, one a line.
shape() { awk '{ print length($0) }' "$1"; }
# same_codes LABEL KEY_FOR_LINUX KEY_FOR_WINDOWS: each encodes the text; the
# lines have the same lengths, each decodes the other's codes, and both
# readings are the same.
same_codes() {
  local label=$1 linux_key=("${@:2:1}") windows_key=("${@:3:1}") prefix=$work/${1// /-}
  "$linux_cli" encode "${linux_key[@]}" < "$work/text" > "$prefix.linux-enc"
  windows encode "${windows_key[@]}" < "$work/text" > "$prefix.windows-enc"
  if [[ "$(shape "$prefix.linux-enc")" == "$(shape "$prefix.windows-enc")" ]]; then
    echo "ok: $label: lines of the same lengths"
  else
    fail "$label: lines differ in number or length"
  fi
  if cmp -s "$prefix.linux-enc" "$prefix.windows-enc"; then
    fail "$label: both drew the same codes"
  fi
  "$linux_cli" decode "${linux_key[@]}" < "$prefix.windows-enc" > "$prefix.linux-dec"
  windows decode "${windows_key[@]}" < "$prefix.linux-enc" > "$prefix.windows-dec"
  same "$label: each decodes the other's codes" "$prefix.linux-dec" "$prefix.windows-dec"
}

# Text with Polish letters, characters outside the default alphabet, and
# every kind of line end.
printf 'Zażółć gęślą jaźń, 12:30!\r\nAla ma kota\rbez końca\n\nostatnia' > "$work/text"

# The default key: built by each platform's own key tool.
same "default alphabet library" "$(dirname "$linux_cli")/AlfabetDLL.dll" "$windows_build/bin/AlfabetDLL.dll"
same "default code library" "$(dirname "$linux_cli")/ListaKodowDL.dll" "$windows_build/bin/ListaKodowDL.dll"
same_codes "the default key" "--quiet" "--quiet"

# A key made by each, in a directory whose name is not ASCII; the other
# reads it the same: key text, fingerprint, codes.
for maker in linux windows; do
  key="$work/$maker Żółw — klucz"
  if [[ $maker == linux ]]; then
    "$linux_cli" keygen --key "$key" > /dev/null
  else
    windows keygen --key "Z:$key" > /dev/null
  fi
  "$linux_cli" show --key "$key" > "$work/$maker-key.linux-show"
  windows show --key "Z:$key" > "$work/$maker-key.windows-show"
  same "$maker's key shown by both" "$work/$maker-key.linux-show" "$work/$maker-key.windows-show"
  "$linux_cli" check --key "$key" > "$work/$maker-key.linux-check"
  windows check --key "Z:$key" > "$work/$maker-key.windows-check"
  same "$maker's key checked by both" "$work/$maker-key.linux-check" "$work/$maker-key.windows-check"
  same_codes "$maker's key" "--key=$key" "--key=Z:$key"
  if [[ -n $readobj ]] && ! "$readobj" --coff-resources "$key/ListaKodowDL.dll" > /dev/null; then
    fail "$maker's code library is not a resource library to llvm-readobj"
  fi
done

# One key text built into libraries by each: the same bytes.
"$linux_cli" build --key "$work/built-linux" "$work/windows-key.windows-show" > /dev/null
windows build --key "Z:$work/built-windows" "Z:$work/windows-key.windows-show" > /dev/null
same "alphabet library built from key text" "$work/built-linux/AlfabetDLL.dll" "$work/built-windows/AlfabetDLL.dll"
same "code library built from key text" "$work/built-linux/ListaKodowDL.dll" "$work/built-windows/ListaKodowDL.dll"

# The attack reads the same with each platform's own language models: the
# same reading and the same table for the same seed and number of threads.
same "Polish language model" "$(dirname "$linux_cli")/language-pl.model" "$windows_build/bin/language-pl.model"
same "English language model" "$(dirname "$linux_cli")/language-en.model" "$windows_build/bin/language-en.model"
for model in letters-pl letters-en letters-space-pl letters-space-en; do
  same "letter model $model" "$(dirname "$linux_cli")/$model.model" "$windows_build/bin/$model.model"
done
head -c 1200 "$(dirname "$linux_cli")/../attack/held-out-en.txt" > "$work/english"
"$linux_cli" encode --key "$work/linux Żółw — klucz" < "$work/english" > "$work/english.enc"
for threads in 1 2; do
  "$linux_cli" attack --language en --seed 3 --threads $threads --effort quick -q < "$work/english.enc" > "$work/attack.linux"
  windows attack --language en --seed 3 --threads $threads --effort quick -q < "$work/english.enc" > "$work/attack.windows"
  same "attack with $threads thread(s)" "$work/attack.linux" "$work/attack.windows"
done
"$linux_cli" attack --mapping --seed 3 --effort quick -q < "$work/english.enc" > "$work/mapping.linux"
windows attack --mapping --seed 3 --effort quick -q < "$work/english.enc" > "$work/mapping.windows"
same "attack --mapping" "$work/mapping.linux" "$work/mapping.windows"

for model in letters-en letters-space-en; do
  same "$model model" "$(dirname "$linux_cli")/$model.model" "$windows_build/bin/$model.model"
done
# Ciphers of free homophones, written as characters and as numbers: two
# homophones a letter, taken in turn, 17 symbols a line.
head -c 4000 "$(dirname "$linux_cli")/../attack/held-out-letters-en.txt" | tr -cd 'A-Za-z' |
  tr 'a-z' 'A-Z' | head -c 408 > "$work/letters"
for form in chars words; do
  awk -v form=$form '{
    pool = "abcdefghijklmnopqrstuvwxyz0123456789!#$%&*+=?@^~<>[]{}|"
    for (i = 1; i <= length($0); i++) {
      n = (index("ABCDEFGHIJKLMNOPQRSTUVWXYZ", substr($0, i, 1)) - 1) * 2 + i % 2
      if (form == "chars") printf "%s", substr(pool, n + 1, 1)
      else printf "%d%s", n + 1, (i % 17 ? " " : "")
      if (i % 17 == 0) printf "\n"
    }
    if (length($0) % 17) printf "\n"
  }' "$work/letters" > "$work/free.$form"
  for threads in 1 2; do
    "$linux_cli" attack --symbols $form --language en --seed 4 --threads $threads --effort quick -q \
      < "$work/free.$form" > "$work/free.$form.linux"
    windows attack --symbols $form --language en --seed 4 --threads $threads --effort quick -q \
      < "$work/free.$form" > "$work/free.$form.windows"
    same "attack --symbols $form with $threads thread(s)" "$work/free.$form.linux" "$work/free.$form.windows"
    if [[ $(wc -l < "$work/free.$form.linux") != 24 ]]; then
      fail "attack --symbols $form: not a line of letters for each of the 24 lines"
    fi
  done
  "$linux_cli" attack --symbols $form --mapping --language en --seed 4 --effort quick -q \
    < "$work/free.$form" > "$work/free-mapping.$form.linux"
  windows attack --symbols $form --mapping --language en --seed 4 --effort quick -q \
    < "$work/free.$form" > "$work/free-mapping.$form.windows"
  same "attack --symbols $form --mapping" "$work/free-mapping.$form.linux" "$work/free-mapping.$form.windows"
done

# -o through a symbolic link: each writes the file that the link leads to,
# and the link stays a link (wine shows a host's link to a Windows program as
# the file it leads to).
for maker in linux windows; do
  links=$work/links-$maker
  mkdir "$links"
  printf 'old\n' > "$links/real.txt"
  ln -s real.txt "$links/link"
  if [[ $maker == linux ]]; then
    "$linux_cli" encode --quiet -o "$links/link" < "$work/text"
  else
    windows encode --quiet -o "Z:$links/link" < "$work/text"
  fi
  if [[ -L $links/link && $(readlink "$links/link") == real.txt ]] &&
    [[ "$(shape "$links/real.txt")" == "$(shape "$work/the-default-key.linux-enc")" ]]; then
    echo "ok: $maker's encode -o LINK wrote the file it leads to and kept the link"
  else
    fail "$maker's encode -o LINK: $(ls -l "$links" | tail -n +2 | tr '\n' ';')"
  fi
done

# The same exit statuses for the same refusals.
for args in "check --key /nonexistent" "encode --bogus" "keygen --key /nonexistent/k --code-chars 01" \
  "attack --effort fast" "attack /nonexistent.enc" "attack --symbols chars --plain digits" \
  "attack --symbols words --fix 1=E"; do
  set +e
  "$linux_cli" $args < /dev/null > /dev/null 2>&1
  linux_status=$?
  windows $args < /dev/null > /dev/null 2>&1
  windows_status=$?
  set -e
  if [[ $linux_status == "$windows_status" ]]; then
    echo "ok: exit status $linux_status for '$args'"
  else
    fail "'$args' exits $linux_status on Linux, $windows_status on Windows"
  fi
done

if ((failures > 0)); then
  echo "$failures disagreement(s)"
  exit 1
fi

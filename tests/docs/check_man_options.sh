#!/usr/bin/env bash
# Every option that PROGRAM --help lists is described in its man page.
# Usage: check_man_options.sh PROGRAM MAN-PAGE
set -uo pipefail
program=$1 manpage=$2
options=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || { echo "FAIL: no options in '$program --help'"; exit 1; }
failed=0
# The OPTIONS section describes each option in an item of its own: a .TP
# line, then a line naming the option as \-\-name.
items=$(awk '/^\.SH/ { options = ($2 == "OPTIONS") } options && previous == ".TP" { print } { previous = $0 }' "$manpage" |
    sed 's/\\-/-/g')
for option in $options; do
    grep -q -- "\(^\|[^a-z-]\)$option\($\|[^a-z-]\)" <<<"$items" || { echo "FAIL: $option is not described in $manpage"; failed=1; }
done
[ $failed -eq 0 ] && echo "$manpage describes every option of $(basename "$program"):" $options
exit $failed

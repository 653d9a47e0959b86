#!/usr/bin/env bash
# The bash completion of lexmere-lookup against the tool itself: it offers
# every option the tool's --help lists, the search modes and database files.
# Usage: check_lookup_completion.sh LOOKUP COMPLETION BASH-COMPLETION-SCRIPT
set -uo pipefail
lookup=$1 completion=$2 bash_completion=$3
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

options=$("$lookup" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "no options in '$lookup --help'"

source "$bash_completion"
source "$completion"
# complete LINE: the completions bash offers with the cursor at the end of LINE.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    # Split as readline does, with "=" a word of its own.
    read -r -a COMP_WORDS <<<"$(sed 's/=/ = /g' <<<"$COMP_LINE")"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    [[ $COMP_LINE == *"=" ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _lexmere_lookup lexmere-lookup "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}
expect() { # expect LINE WANTED
    local got
    got=$(complete_line "$1")
    [ "$got" = "$2" ] || fail "completing '$1' gave '$got', wanted '$2'"
}

all_options=$(printf '%s\n' $options | paste -sd' ')
expect "lexmere-lookup -" "$all_options"
expect "lexmere-lookup --mo" "--mode"
expect "lexmere-lookup --h" "--help --help-all --history --html"
expect "lexmere-lookup --mode " "all bulgarian english"
expect "lexmere-lookup --mode e" "english"
expect "lexmere-lookup --mode=b" "bulgarian"
expect "lexmere-lookup --json --mode a" "all"
expect "lexmere-lookup --page " ""

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/sub"
touch "$dir/words.db" "$dir/notes.txt"
cd "$dir"
expect "lexmere-lookup --db " "sub words.db"
expect "lexmere-lookup --db w" "words.db"

[ $failed -eq 0 ] && echo "the completion of lexmere-lookup offers its options, modes and database files"
exit $failed

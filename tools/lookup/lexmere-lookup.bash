# bash completion for lexmere-lookup: its options, the search modes and the
# database file. Loaded on demand by bash-completion.
_lexmere_lookup()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --db)
            _filedir db
            return
            ;;
        --mode)
            COMPREPLY=($(compgen -W 'all english bulgarian' -- "$cur"))
            return
            ;;
        --page)
            return # a word link, as lexmere-lookup prints it
            ;;
        --speak)
            return # a word
            ;;
        --wav)
            _filedir wav
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--db --mode --json --page --html --history --favourites --speak --wav --suggest --full-text --help --help-all' -- "$cur"))
    fi
} &&
    complete -F _lexmere_lookup lexmere-lookup

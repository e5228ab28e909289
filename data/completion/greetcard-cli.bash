# bash completion for greetcard-cli: its verbs, each verb's options, the
# values an option takes, and file names where a file goes.

_greetcard_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "info render trace batch --help --version" -- "$cur")
        return
    fi
    local verb=${COMP_WORDS[1]} options
    case $verb in
    info) options="--greeting --from --set --help" ;;
    render) options="-o --output --format --scale --seconds --greeting --set --help" ;;
    trace) options="--rows --cols --set --help" ;;
    batch) options="-o --output --format --seconds --jobs --quiet --greeting --set --help" ;;
    *) return ;;
    esac
    case $prev in
    -o | --output)
        compopt -o filenames 2>/dev/null
        if [[ $verb == batch ]]; then
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.@(png|bmp|webp|PNG|BMP|WEBP)' -- "$cur")
        fi
        return
        ;;
    --from)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.@(png|bmp|webp|PNG|BMP|WEBP)' -- "$cur")
        return
        ;;
    --format) mapfile -t COMPREPLY < <(compgen -W "bmp png webp" -- "$cur"); return ;;
    --scale) mapfile -t COMPREPLY < <(compgen -W "1 2 3 4 5 6 7 8" -- "$cur"); return ;;
    --seconds) mapfile -t COMPREPLY < <(compgen -W "$(echo {1..20})" -- "$cur"); return ;;
    --jobs) mapfile -t COMPREPLY < <(compgen -W "$(echo {1..$(nproc 2>/dev/null || echo 2)})" -- "$cur"); return ;;
    --set)
        compopt -o nospace 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -S = -W "tip1 tip2 tip3 pozic0 fi0 r0 korakfi1 fak1 fak2 fak3" -- "$cur")
        return
        ;;
    --greeting | --rows | --cols) return ;;  # free text and ranges
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ $verb == batch ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -F _greetcard_cli greetcard-cli

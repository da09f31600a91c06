# Bash completion for vorla, vorla-convert, cpx2cpi and vorla-mode.     -*- shell-script -*-
# Installed once as completions/vorla, with the other three names as links to it, so that
# whichever command is completed first loads all four.

# The font files each program reads, by extension (_filedir adds the upper-case spellings), as
# the table of kinds has them (src/formats/kind_table.cpp; a test holds the two together).
_vorla_editor_fonts='cpi|cpx|psf|psf.gz|psfu|psfu.gz|psf1|psf1.gz|bdf|bdf.gz|f08|f14|f16|fnt|yaff|ttf|otf|ttc|pcf|pcf.gz|otb'
_vorla_convert_fonts='cpi|cpx|psf|psf.gz|psfu|psfu.gz|psf1|psf1.gz|bdf|bdf.gz|png|f08|f14|f16|fnt|hex|yaff|ttf|otf|ttc|pcf|pcf.gz|otb'

_vorla() {
    local cur prev words cword
    _init_completion || return
    # One virtual console to give back: the ones there are, by their device.
    if ((cword == 2)) && [[ ${words[1]} == --restore-console ]]; then
        local tty
        for tty in /dev/tty[1-9] /dev/tty[1-6][0-9]; do
            [[ -c $tty && $tty == "$cur"* ]] && COMPREPLY+=("$tty")
        done
        return
    fi
    # The editor takes one file; what follows it is ignored.
    local i
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} ]] && return
    done
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version --restore-console' -- "$cur"))
        return
    fi
    _filedir "$_vorla_editor_fonts"
}
complete -F _vorla vorla

_vorla_convert() {
    local cur prev words cword split
    _init_completion -s || return
    case $prev in
    -h | --help | -V | --version)
        return
        ;;
    -f | --format)
        COMPREPLY=($(compgen -W 'cpi psf psf1 bdf png raw hex yaff' -- "$cur"))
        return
        ;;
    -H | --height)
        # A comma-separated list: the height after the last comma.
        local done=
        [[ $cur == *,* ]] && done=${cur%,*},
        COMPREPLY=($(compgen -P "$done" -W '8 14 16' -- "${cur##*,}"))
        return
        ;;
    -c | --codepage | -s | --scale | -t | --text | --size | --unify)
        return
        ;;
    -o | --output)
        _filedir png
        return
        ;;
    esac
    $split && return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--codepage --height --format --fit --missing --psf1 --bytes
            --size --scale --text --check --output --unify --diff --dump --quiet --help --version
            -c -H -f -s -t -o -q -h -V' -- "$cur"))
        return
    fi
    _filedir "$_vorla_convert_fonts"
}
complete -F _vorla_convert vorla-convert

_cpx2cpi() {
    local cur prev words cword
    _init_completion || return
    [[ ${words[1]} == --help || ${words[1]} == --version ]] && ((cword > 1)) && return
    # INPUT, OUTPUT and the old "q": which of them this word is.
    local i names=0
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -q ]] || ((names++))
    done
    if [[ $cur == -* ]]; then
        local options=-q
        ((cword == 1)) && options='-q --help --version'
        ((names < 2)) && COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $names in
    0) _filedir cpx ;;
    1) _filedir cpi ;;
    2) COMPREPLY=($(compgen -W q -- "$cur")) ;;
    esac
}
complete -F _cpx2cpi cpx2cpi

_vorla_mode() {
    local cur prev words cword
    _init_completion -n := || return
    case $cword in
    1)
        COMPREPLY=($(compgen -W 'con:cp --help --version' -- "$cur"))
        __ltrim_colon_completions "$cur"
        ;;
    2)
        [[ ${words[1],,} == con:cp ]] || return
        # The parentheses come escaped, as the shell needs them typed. sel= is offered with
        # each code page prepared so far.
        local word state=${XDG_STATE_HOME:-}
        [[ $state == /* ]] || state=$HOME/.local/state
        local -a offers=('prep=\(\(' 'sel=')
        for word in "$state"/vorla/prepared/*.cpi; do
            [[ -f $word ]] && word=${word##*/} && offers+=("sel=${word%.cpi}")
        done
        for word in "${offers[@]}"; do
            [[ $word == "$cur"* ]] && COMPREPLY+=("$word")
        done
        # The number comes next, in the same word.
        if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *[=\(] ]]; then
            compopt -o nospace
        fi
        ;;
    3)
        # prep=((N) FILE): the file, closed by its parenthesis.
        [[ ${words[2],,} == *prep* ]] || return
        local i
        _filedir 'cpi|cpx'
        for i in "${!COMPREPLY[@]}"; do
            [[ -d ${COMPREPLY[i]} ]] || COMPREPLY[i]+=')'
        done
        ;;
    esac
}
complete -F _vorla_mode vorla-mode

#!/usr/bin/env bash
# The bash completion of the four programs: what it offers for a line typed so far, in a
# folder of font files and others. The line is split into words as bash splits it for a
# completion function (at blanks, and at each unquoted = : and the like, which become words
# of their own, put together again by bash-completion).
# usage: completion_test.sh COMPLETION_FILE
set -u
completion=$1
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
    # CI installs bash-completion; a test skipped there would have tested nothing.
    [ "${CI:-}" = true ] && { echo "FAIL: $framework is not installed"; exit 1; }
    echo "SKIP: bash-completion is not installed"
    exit 77
fi
# shellcheck source=/dev/null
. "$framework"
# shellcheck source=/dev/null
. "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/fonts" "$work/fonts/sub" "$work/state"
cd "$work/fonts" || exit 1
touch EGA.CPI EGA.CPX ega2.cpx ter.psf ter16.psf.gz x.bdf sheet.png notes.txt EGA.txt VGA.F16 uni.hex
export HOME=$work XDG_STATE_HOME=$work/state
mkdir -p "$work/state/vorla/prepared"
touch "$work/state/vorla/prepared/850.cpi" "$work/state/vorla/prepared/437.cpi"

# Sets COMP_WORDS and COMP_CWORD from COMP_LINE, the cursor at its end.
split_line() {
    local line=$COMP_LINE breaks=${COMP_WORDBREAKS//[ $'\t\n\"\'']/} c word= quote= i run=0
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        # A run of break characters is a word of its own.
        if [ -z "$quote" ] && [ "$c" != ' ' ] && [[ $breaks == *"$c"* ]]; then
            [ "$run" = 0 ] && [ -n "$word" ] && { COMP_WORDS+=("$word"); word=; }
            word+=$c
            run=1
            continue
        fi
        [ "$run" = 1 ] && { COMP_WORDS+=("$word"); word=; }
        run=0
        if [ -n "$quote" ]; then
            word+=$c
            [ "$c" = "$quote" ] && quote=
        elif [ "$c" = '\' ]; then
            word+=$c${line:i+1:1}
            i=$((i + 1))
        elif [ "$c" = '"' ] || [ "$c" = "'" ]; then
            word+=$c
            quote=$c
        elif [ "$c" = ' ' ]; then
            [ -n "$word" ] && COMP_WORDS+=("$word")
            word=
        else
            word+=$c
        fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
}

# The words offered for LINE, sorted, one blank between them.
offered() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    split_line
    COMPREPLY=()
    local registered function
    registered=$(complete -p "${COMP_WORDS[0]}" 2>/dev/null) || { echo "(no completion)"; return; }
    function=${registered#*-F }
    function=${function%% *}
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

failures=0 cases=0
# line typed so far | the words offered
while IFS='|' read -r line want; do
    [ -z "$line" ] && continue
    line=${line%"${line##*[! ]}"} # the table's blanks before the bar
    line=${line%_}                # a line that ends in a blank is written with "_"
    want=${want# }
    got=$(offered "$line")
    cases=$((cases + 1))
    if [ "$got" != "$want" ]; then
        echo "FAIL: \"$line\": offered \"$got\", wanted \"$want\""
        failures=$((failures + 1))
    fi
done <<'CASES'
vorla --v                           | --version
vorla -                             | --help --restore-console --version
vorla --r                           | --restore-console
vorla --restore-console /dev/ttyS   |
vorla --restore-console 1 _         |
vorla _                             | EGA.CPI EGA.CPX VGA.F16 ega2.cpx sub ter.psf ter16.psf.gz x.bdf
vorla E                             | EGA.CPI EGA.CPX
vorla EGA.CPI _                     |
vorla-convert --co                  | --codepage
vorla-convert -q --fo               | --format
vorla-convert --format p            | png psf psf1
vorla-convert --format r            | raw
vorla-convert --fi                  | --fit
vorla-convert --m                   | --missing
vorla-convert --format=b            | bdf
vorla-convert -H 8,1                | 8,14 8,16
vorla-convert --codepage _          |
vorla-convert -c 850 _              | EGA.CPI EGA.CPX VGA.F16 ega2.cpx sheet.png sub ter.psf ter16.psf.gz uni.hex x.bdf
vorla-convert EGA.CPI -c 850 ter    | ter.psf ter16.psf.gz
vorla-convert --ch                  | --check
vorla-convert --u                   | --unify
vorla-convert --unify _             |
vorla-convert --check -o _          | sheet.png sub
vorla-convert --check --output=s    | sheet.png sub
vorla-convert --d                   | --diff --dump
vorla-convert --diff -o _           | sheet.png sub
vorla-convert --diff EGA.CPI t      | ter.psf ter16.psf.gz
cpx2cpi -                           | --help --version -q
cpx2cpi _                           | EGA.CPX ega2.cpx sub
cpx2cpi -q e                        | ega2.cpx
cpx2cpi EGA.CPX _                   | EGA.CPI sub
cpx2cpi EGA.CPX EGA.CPI _           | q
cpx2cpi EGA.CPX EGA.CPI -           |
vorla-mode _                        | --help --version con:cp
vorla-mode con:                     | cp
vorla-mode con:cp _                 | prep=\(\( sel= sel=437 sel=850
vorla-mode con:cp sel=8             | sel=850
vorla-mode con:cp prep=\(\(850\) E  | EGA.CPI) EGA.CPX)
vorla-mode con:cp prep=\(\(850\) s  | sub
vorla-mode con:cp sel=850 _         |
CASES

[ "$cases" -gt 0 ] || { echo "FAIL: no cases read"; exit 1; }
[ "$failures" = 0 ] && echo "completion: all $cases lines offer what they should"
exit $((failures > 0))

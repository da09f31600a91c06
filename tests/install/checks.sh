# The install tests' shared checks; sourced. The caller defines desktop_env, which runs a
# command with the desktop data the test means (a prefix's, or the system's own).
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# bash-completion finds the completion of each program by the program's name.
check_completions() {
    local program registered
    for program in vorla vorla-convert cpx2cpi vorla-mode; do
        registered=$(desktop_env bash -c '. /usr/share/bash-completion/bash_completion
            __load_completion "$1" && complete -p "$1"' - "$program" 2>&1)
        case "$registered" in "complete -F _"*" $program") ;; *) fail "no completion for $program: $registered" ;; esac
    done
}

#!/bin/bash
# Installs the build into a fresh prefix and uses it from there.
# usage: install_test.sh BUILD_DIR FIXTURE_DIR
set -u
build=$1
fixtures=$2

if [ ! -f "$fixtures/EGA.CPX" ]; then
    echo "FAIL: font fixtures not found at $fixtures"
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A blank and a dollar in the prefix: every installed program, and the desktop entry's command
# line, must cope with them.
prefix="$work/pre fix\$1"
. "$(dirname "$0")/checks.sh"
# have TOOL: whether TOOL is there for the checks that need it; in CI a missing one fails.
have() {
    command -v "$1" >/dev/null && return 0
    if [ "${CI:-}" = true ]; then fail "$1 is not installed"; else echo "note: $1 is not installed, its checks are left out"; fi
    return 1
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

for f in bin/vorla bin/cpx2cpi bin/vorla-mode bin/vorla-convert \
    share/man/man1/vorla.1 share/man/man1/cpx2cpi.1 share/man/man1/vorla-mode.1 \
    share/man/man1/vorla-convert.1 \
    share/applications/vorla.desktop share/icons/hicolor/64x64/apps/vorla.png \
    share/mime/packages/vorla.xml share/metainfo/example.vorla.vorla.metainfo.xml \
    share/bash-completion/completions/vorla share/bash-completion/completions/vorla-convert \
    share/bash-completion/completions/cpx2cpi share/bash-completion/completions/vorla-mode; do
    [ -e "$prefix/$f" ] || fail "$f was not installed"
done

# The editor from the prefix, run by its full path with no display: a file that loads ends
# in 400 (no graphics), one that does not ends with its load error. A .CPX loads only when
# the installed converter was found: beside the editor first, whatever PATH holds.
mkdir "$work/run"
cp "$fixtures/EGA.CPX" "$work/run/EGA.CPX"
editor() { # PATH, then the editor's arguments; sets status and out
    local path=$1
    shift
    out=$(cd "$work/run" && env -i HOME="$work" PATH="$path" "$prefix/bin/vorla" "$@" 2>&1)
    status=$?
}
expect() { # status, text, what; a process status keeps only its low 8 bits (400 shows as 144)
    [ "$status" = $(($1 & 255)) ] || fail "$3: status $status, wanted $1 & 255 (output: $out)"
    case "$out" in *"$2"*) ;; *) fail "$3: output lacks \"$2\": $out" ;; esac
}
editor /usr/bin:/bin EGA.CPX
expect 400 "400:Cannot enter graphic mode" "the .CPX through the converter beside the editor"
editor "$work/empty" EGA.CPX
expect 400 "400:Cannot enter graphic mode" "the .CPX with nothing on PATH"
# A copy of the editor alone in a folder finds no converter anywhere.
mkdir "$work/alone"
cp "$prefix/bin/vorla" "$work/alone/vorla"
out=$(cd "$work/run" && env -i HOME="$work" PATH=/usr/bin:/bin "$work/alone/vorla" EGA.CPX 2>&1)
status=$?
expect 101 "101:Unsupported format, id0=0x81" "the .CPX with no converter beside or on PATH"
editor "$prefix/bin" "$fixtures/EGA.CPI"
expect 400 "400:Cannot enter graphic mode" "a plain file"
editor "$prefix/bin" missing.cpi
expect 100 "100:No valid file at this path" "a missing file"
ls -A "$work/run" | grep -qv '^EGA.CPX$' && fail "the load left files behind: $(ls -A "$work/run")"

# The installed mode program answers beside the editor, and prepares a code page of a .CPX
# through the converter beside it.
env -i HOME="$work" PATH="$prefix/bin" "$prefix/bin/vorla-mode" >/dev/null 2>&1
[ $? = 2 ] || fail "vorla-mode without arguments did not give its usage status 2"
out=$(cd "$work/run" && env -i HOME="$work" PATH=/usr/bin:/bin "$prefix/bin/vorla-mode" \
    con:cp "prep=((850)" "EGA.CPX)" 2>&1)
status=$?
expect 0 "code page 850 prepared from EGA.CPX" "vorla-mode prep of a .CPX"
[ -f "$work/.local/state/vorla/prepared/850.cpi" ] || fail "vorla-mode prep wrote no prepared file"

# The installed converter turns a font file into a console font that the editor loads.
if ! env -i HOME="$work" PATH="$prefix/bin" "$prefix/bin/vorla-convert" -q "$fixtures/EGA.CPI" \
    --codepage 850 --height 16 "$work/run/cp850.psf" >"$work/convert.log" 2>&1; then
    fail "vorla-convert from the prefix: $(cat "$work/convert.log")"
fi
editor "$prefix/bin" "$work/run/cp850.psf"
expect 400 "400:Cannot enter graphic mode" "a PSF made by the installed converter"
rm -f "$work/run/cp850.psf"

# Every page renders without a single groff warning ("w": all of them).
for page in vorla cpx2cpi vorla-mode vorla-convert; do
    file=$prefix/share/man/man1/$page.1
    [ -e "$file" ] || continue
    warnings=$(MANWIDTH=80 man --warnings=w -l -Tutf8 "$file" 2>&1 >/dev/null)
    [ $? = 0 ] || fail "man -l $page.1 failed"
    [ -z "$warnings" ] || fail "man -l $page.1 warns: $warnings"
done

# The desktop entry starts the installed editor by its path, whatever PATH holds, with the file
# it is given: launched with no display, the editor says so about a file that loads and
# names the load error of one that does not.
desktop=$prefix/share/applications/vorla.desktop
if [ -e "$desktop" ]; then
    grep -qx 'Icon=vorla' "$desktop" || fail "vorla.desktop does not name the icon"
    grep -qxF "TryExec=$prefix/bin/vorla" "$desktop" || fail "vorla.desktop's TryExec is not the installed editor"
    types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | grep . | sort | paste -sd ' ')
    [ "$types" = "application/x-font-bdf application/x-font-cpx application/x-font-dos application/x-font-linux-psf application/x-gz-font-linux-psf" ] ||
        fail "vorla.desktop's MimeType= names \"$types\""
    if have desktop-file-validate; then
        msgs=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $msgs"
        [ -z "$msgs" ] || fail "desktop-file-validate: $msgs"
    fi
    if have gio; then
        launch() { # FILE, WANTED
            out=$(cd / && env -i HOME="$work" PATH=/usr/bin:/bin gio launch "$desktop" "$1" 2>&1)
            case "$out" in *"$2"*) ;; *) fail "the desktop entry launched with $1 gave: $out" ;; esac
        }
        launch "$fixtures/EGA.CPI" "400:Cannot enter graphic mode"
        launch "$work/run/missing.cpi" "100:No valid file at this path"
    fi
fi

# The file types: the font files are known by their first bytes, whatever their names, and
# the desktop entry is their application. xdg-utils splits the data folders at blanks, so it
# is shown the prefix's share/ by a link with none.
ln -s "$prefix/share" "$work/share"
desktop_env() {
    env -i HOME="$work" PATH=/usr/bin:/bin XDG_DATA_HOME="$work/none" XDG_CONFIG_HOME="$work/none" \
        XDG_DATA_DIRS="$work/share:/usr/share" "$@"
}
if have update-mime-database && have xdg-mime; then
    desktop_env update-mime-database "$prefix/share/mime" || fail "update-mime-database"
    mkdir "$work/types"
    cp "$fixtures/EGA.CPI" "$fixtures/EGA.CPX" "$work/types/"
    cp "$fixtures/EGA.CPI" "$work/types/font-without-a-name"
    cp "$fixtures/EGA.CPX" "$work/types/compressed-without-a-name"
    { printf '\377FONT.NT'; tail -c +9 "$fixtures/EGA.CPI"; } >"$work/types/nt.bin"
    for want in EGA.CPI=application/x-font-dos EGA.CPX=application/x-font-cpx \
        font-without-a-name=application/x-font-dos nt.bin=application/x-font-dos \
        compressed-without-a-name=application/x-font-cpx; do
        file=${want%%=*}
        got=$(desktop_env xdg-mime query filetype "$work/types/$file" 2>&1)
        [ "$got" = "${want#*=}" ] || fail "xdg-mime query filetype $file: $got, wanted ${want#*=}"
    done
    if have update-desktop-database; then
        desktop_env update-desktop-database "$prefix/share/applications" || fail "update-desktop-database"
        for type in application/x-font-dos application/x-font-cpx application/x-font-linux-psf; do
            got=$(desktop_env xdg-mime query default "$type" 2>&1)
            [ "$got" = vorla.desktop ] || fail "xdg-mime query default $type: $got"
        done
    fi
fi

# The software centres' entry.
if have appstreamcli; then
    msgs=$(appstreamcli validate --no-net "$prefix/share/metainfo/example.vorla.vorla.metainfo.xml" 2>&1) ||
        fail "appstreamcli validate: $msgs"
fi

# bash-completion finds the completion of each program in the prefix by the program's name.
if [ -f /usr/share/bash-completion/bash_completion ]; then
    check_completions
elif [ "${CI:-}" = true ]; then
    fail "bash-completion is not installed"
fi

# The icon is a 64 x 64 PNG.
icon=$prefix/share/icons/hicolor/64x64/apps/vorla.png
if [ -e "$icon" ]; then
    head=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
    [ "${head:0:16}" = 89504e470d0a1a0a ] || fail "vorla.png is not a PNG"
    [ "${head:32:16}" = 0000004000000040 ] || fail "vorla.png is not 64 x 64"
fi

[ $failures = 0 ] && echo "install into a prefix: all checks passed"
exit $((failures > 0))

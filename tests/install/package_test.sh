#!/bin/bash
# The Debian package: built from a copy of the tree as the README says, linted, installed on
# this machine with apt, used, and removed again without a trace.
#   package_test.sh build   OUT SOURCE_DIR [BUILD_DIR]
#                                            dpkg-buildpackage on a copy of the tree made
#                                            outside it, the package in OUT
#   package_test.sh lint    OUT SOURCE_DIR   lintian: no tag that the README does not explain
#   package_test.sh install OUT FIXTURE_DIR  apt install, checks, apt remove, nothing left
# Exit status 77 skips (a tool is missing, or no root); in CI (CI=true) that fails instead,
# since a skipped test tested nothing.
set -u
mode=$1 out=$2 dir=$3

. "$(dirname "$0")/checks.sh"
skip() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: $* (CI must run this test)"
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}
need() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}
finish() {
    [ $failures = 0 ] && echo "package $mode: all checks passed"
    exit $((failures > 0))
}
the_deb() { # the one package the build made, or nothing
    local debs=("$out"/vorla_*.deb)
    [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] && echo "${debs[0]}"
}

# The tree as a clone has it, from $1 into $2: what git tracks, as the work tree has it; or,
# without git data, everything but git data, build folders (the one this runs from by its real
# path, whatever its name), OUT and what a package build leaves in debian/.
copy_tree() {
    local from=$1 to=$2 top
    top=$(git -C "$from" rev-parse --show-toplevel 2>/dev/null) && top=$(realpath "$top")
    if [ "$top" = "$from" ]; then
        (cd "$from" && git ls-files -z --cached | while IFS= read -r -d '' f; do
            # A file deleted in the work tree is not in the copy either.
            if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
        done | tar --null --no-recursion -T - -cf -) | tar -C "$to" -xf -
        return
    fi
    local skip=() path
    for path in "$build_dir" "$out"; do
        [ -n "$path" ] && path=$(realpath -m "$path") || continue
        case "$path" in "$from"/*) skip+=("--exclude=./${path#"$from"/}") ;; esac
    done
    tar -C "$from" --anchored --no-wildcards "${skip[@]}" --exclude=./.git \
        --exclude=./debian/vorla --exclude=./debian/tmp --exclude=./debian/.debhelper \
        --wildcards --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$to" -xf -
}

if [ "$mode" = build ]; then
    need dpkg-buildpackage dh dpkg-checkbuilddeps
    build_dir=${4:-}
    dir=$(realpath "$dir")
    case "$dir/" in "$(realpath -m "$out")"/*)
        echo "FAIL: $out holds the tree, and would be emptied"; exit 1 ;;
    esac
    rm -rf "$out"
    mkdir -p "$out"
    # The copy and the build go outside the tree, so that nothing can copy itself into itself.
    stage=$(mktemp -d "${TMPDIR:-/tmp}/vorla-package-XXXXXX")
    case "$(realpath "$stage")/" in "$dir"/*)
        rmdir "$stage"
        stage=$(mktemp -d /tmp/vorla-package-XXXXXX) ;;
    esac
    trap 'rm -rf "$stage"' EXIT
    mkdir "$stage/src"
    copy_tree "$dir" "$stage/src" || { echo "FAIL: copying the tree"; exit 1; }
    jobs=$(($(nproc) / 2))
    [ $jobs -ge 1 ] || jobs=1
    if ! (cd "$stage/src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
        >"$out/build.log" 2>&1; then
        tail -n 40 "$out/build.log"
        echo "FAIL: dpkg-buildpackage (the whole log is $out/build.log)"
        exit 1
    fi
    # What dpkg-buildpackage made beside the copy: the packages and their records.
    find "$stage" -maxdepth 1 -type f -exec mv -t "$out" {} +
    deb=$(the_deb) || { ls -l "$out"; echo "FAIL: not one vorla_*.deb in $out"; exit 1; }
    contents=$(dpkg-deb -c "$deb")
    for f in usr/bin/vorla usr/bin/cpx2cpi usr/bin/vorla-convert usr/bin/vorla-mode \
        usr/share/man/man1/vorla.1.gz usr/share/applications/vorla.desktop \
        usr/share/icons/hicolor/64x64/apps/vorla.png usr/share/mime/packages/vorla.xml \
        usr/share/metainfo/example.vorla.vorla.metainfo.xml \
        usr/share/bash-completion/completions/vorla-mode usr/share/doc/vorla/copyright; do
        grep -q " \./$f\( ->.*\)\?$" <<<"$contents" || fail "the package lacks /$f"
    done
    # No maintainer scripts: what dpkg lists of the package is all it puts on a machine.
    scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'inst$|rm$')
    [ -z "$scripts" ] || fail "the package runs maintainer scripts: $scripts"
    echo "built $(basename "$deb"), $(stat -c %s "$deb") bytes"
    finish
fi

deb=$(the_deb) || skip "no package in $out: package_build did not make one"

if [ "$mode" = lint ]; then
    need lintian
    # The tags the README explains, in its "Lintian" part: lines "- `tag`: why".
    explained=$(awk '/^#+ .*[Ll]intian/ { on = 1; next } /^#/ { on = 0 }
        on && /^- `[a-z0-9-]+`/ { sub(/^- `/, ""); sub(/`.*/, ""); print }' "$dir/README.md" | sort -u)
    report=$(lintian --display-info --pedantic "$deb" 2>&1)
    status=$?
    tags=$(sed -n 's/^[EWIPX]: vorla[^:]*: \([a-z0-9-]*\).*/\1/p' <<<"$report" | sort -u)
    for tag in $tags; do
        grep -qx "$tag" <<<"$explained" || fail "lintian: $tag, which the README does not explain: $(grep ": $tag" <<<"$report")"
    done
    for tag in $explained; do
        grep -qx "$tag" <<<"$tags" || fail "the README explains lintian's $tag, which lintian no longer gives"
    done
    if [ $status != 0 ] && [ -z "$tags" ]; then
        fail "lintian failed: $report"
    fi
    echo "lintian: ${tags:-no tags}" | paste -sd " "
    finish
fi

[ "$mode" = install ] || { echo "usage: package_test.sh build|lint|install OUT DIR"; exit 2; }
fixtures=$dir
need apt dpkg-query xdg-mime desktop-file-validate appstreamcli gio readelf
as_root=()
if [ "$(id -u)" != 0 ]; then
    sudo -n true 2>/dev/null || skip "installing needs root, or sudo without a password"
    as_root=(sudo -n)
fi
installed() { dpkg-query -W -f='${db:Status-Abbrev}' vorla 2>/dev/null | grep -q '^ii'; }
if installed; then
    echo "FAIL: vorla is installed on this machine already; this test would remove it"
    exit 1
fi

work=$(mktemp -d)
ours=0
cleanup() {
    # A failed check must not leave the package on the machine for the tests after it.
    if [ $ours = 1 ] && installed; then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vorla >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT
apt_do() { # apt, as the README tells a user, without questions
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt -o DPkg::Lock::Timeout=300 -y "$@"
}
packages() { dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' | sort; }
desktop_env() { # the system's own data only, no user's
    env -i HOME="$work" PATH=/usr/bin:/bin XDG_DATA_HOME="$work/none" XDG_CONFIG_HOME="$work/none" \
        XDG_DATA_DIRS=/usr/share "$@"
}

packages >"$work/packages.before"
# What of the package's paths the machine has before: directories it shares with others stay.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\.||; s|/$||' | grep . >"$work/paths"
while read -r path; do
    [ -e "$path" ] || [ -L "$path" ] && echo "$path"
done <"$work/paths" >"$work/there.before"

cp "$fixtures/EGA.CPI" "$fixtures/EGA.CPX" "$work/"
mkdir "$work/debs"
cp "$deb" "$work/debs/"
ours=1
if ! (cd "$work/debs" && apt_do install ./vorla_*.deb) >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: apt install ./$(basename "$deb")"
    exit 1
fi
installed || { cat "$work/install.log"; echo "FAIL: apt installed no vorla"; exit 1; }

# The programs, from PATH, say the package's version.
version=$(dpkg-query -W -f='${Version}' vorla)
for program in vorla cpx2cpi vorla-convert vorla-mode; do
    got=$(env -i PATH=/usr/bin:/bin "$program" --version 2>&1)
    case "$got" in
    "$program $version"*) ;;
    *) fail "$program --version: \"$got\", the package is $version" ;;
    esac
done
out=$(cd "$work" && env -i HOME="$work" PATH=/usr/bin:/bin vorla EGA.CPX 2>&1)
case "$out" in *"400:Cannot enter graphic mode"*) ;; *) fail "vorla EGA.CPX without a display: $out" ;; esac

# The dependencies came from the libraries: every library a program needs is in a package
# that the package depends on.
depends=$(dpkg-query -W -f='${Depends}' vorla)
for program in vorla cpx2cpi vorla-convert vorla-mode; do
    for lib in $(readelf -d "/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        owner=$(dpkg -S "*/$lib" 2>/dev/null | head -n 1 | cut -d: -f1)
        [ -n "$owner" ] || { fail "no package holds $lib, which $program needs"; continue; }
        case ", $depends" in *", $owner "* | *", $owner,"* | *", $owner") ;;
        *) fail "$program needs $lib of $owner, which Depends ($depends) lacks" ;; esac
    done
done

# The installed desktop entry, its types and its application, as the desktop sees them.
entry=/usr/share/applications/vorla.desktop
msgs=$(desktop-file-validate "$entry" 2>&1) && [ -z "$msgs" ] || fail "desktop-file-validate: $msgs"
grep -qx 'Exec=/usr/bin/vorla %f' "$entry" || fail "the entry's Exec is $(grep '^Exec=' "$entry")"
out=$(desktop_env gio launch "$entry" "$work/EGA.CPI" 2>&1)
case "$out" in *"400:Cannot enter graphic mode"*) ;; *) fail "gio launch $entry EGA.CPI: $out" ;; esac
for want in EGA.CPI=application/x-font-dos EGA.CPX=application/x-font-cpx; do
    got=$(desktop_env xdg-mime query filetype "$work/${want%%=*}" 2>&1)
    [ "$got" = "${want#*=}" ] || fail "xdg-mime query filetype ${want%%=*}: $got, wanted ${want#*=}"
done
for type in application/x-font-dos application/x-font-cpx; do
    got=$(desktop_env xdg-mime query default "$type" 2>&1)
    [ "$got" = vorla.desktop ] || fail "xdg-mime query default $type: $got"
done
# Other programs may be the default for these; VORLA is among those that open them.
for type in application/x-font-linux-psf application/x-gz-font-linux-psf application/x-font-bdf; do
    grep -q "^$type=\(.*;\)\?vorla\.desktop;" /usr/share/applications/mimeinfo.cache ||
        fail "the desktop does not offer VORLA for $type: $(grep "^$type=" /usr/share/applications/mimeinfo.cache)"
done
msgs=$(appstreamcli validate --no-net /usr/share/metainfo/example.vorla.vorla.metainfo.xml 2>&1) ||
    fail "appstreamcli validate: $msgs"
[ "$(man -w vorla-convert 2>&1)" = /usr/share/man/man1/vorla-convert.1.gz ] ||
    fail "man -w vorla-convert: $(man -w vorla-convert 2>&1)"
if [ -f /usr/share/bash-completion/bash_completion ]; then
    check_completions
else
    fail "bash-completion is not installed"
fi

# Removed, nothing of it is left: no file, no folder that it brought, no trace in the
# desktop's databases, no package that came with it.
if ! apt_do remove vorla >"$work/remove.log" 2>&1; then
    cat "$work/remove.log"
    echo "FAIL: apt remove vorla"
    exit 1
fi
ours=0
status=$(dpkg-query -W -f='${db:Status-Abbrev}' vorla 2>/dev/null)
case "$status" in "" | "un"*) ;; *) fail "after apt remove the package is \"$status\"" ;; esac
while read -r path; do
    grep -qxF "$path" "$work/there.before" && continue
    [ -e "$path" ] || [ -L "$path" ] && fail "$path is left after apt remove"
done <"$work/paths"
[ -e /usr/share/mime/application/x-font-cpx.xml ] && fail "the MIME database still knows application/x-font-cpx"
got=$(desktop_env xdg-mime query filetype "$work/EGA.CPX" 2>&1)
[ "$got" = application/x-font-cpx ] && fail "xdg-mime still says $got of EGA.CPX"
grep -qs 'vorla\.desktop' /usr/share/applications/mimeinfo.cache &&
    fail "/usr/share/applications/mimeinfo.cache still names vorla.desktop"
packages >"$work/packages.after"
diff "$work/packages.before" "$work/packages.after" >"$work/packages.diff" ||
    fail "the installed packages differ from before: $(cat "$work/packages.diff")"
finish

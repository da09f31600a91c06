#!/bin/bash
# The package test run from a build folder inside the tree whose name is neither build* nor
# obj-* (cmake -B bt), in a tree with git data and in one without: it builds the package, and
# the tree is as it was before, but for what the package test put in bt/package.
#   package_tree_test.sh SOURCE_DIR
# Exit status 77 skips (a tool is missing); in CI (CI=true) that fails instead.
set -u
src=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
skip() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: $* (CI must run this test)"
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}
for tool in git cmake dpkg-buildpackage dh; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every path under the tree with its size and bits, bt/package apart.
listing() { find "$1" -path "$1/bt/package" -prune -o -printf '%P %s %m %y\n' | LC_ALL=C sort; }

for variant in git plain; do
    tree=$work/$variant
    if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
        git clone -q "$src" "$tree" || { fail "$variant: git clone $src"; continue; }
    else
        mkdir "$tree"
        tar -C "$src" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . |
            tar -C "$tree" -xf -
    fi
    [ $variant = plain ] && rm -rf "$tree/.git"
    if ! cmake -S "$tree" -B "$tree/bt" -DVORLA_TESTS=OFF -DVORLA_BENCH=OFF \
        >"$work/$variant-cmake.log" 2>&1; then
        cat "$work/$variant-cmake.log"
        fail "$variant: cmake -B bt"
        continue
    fi
    listing "$tree" >"$work/$variant.before"
    size_before=$(du -sb "$tree" | cut -f1)
    # Bounded: a copy of the tree into itself grows until the disk is full.
    timeout 1200 bash "$here/package_test.sh" build "$tree/bt/package" "$tree" "$tree/bt" \
        >"$work/$variant-package.log" 2>&1
    status=$?
    [ $status = 0 ] || { cat "$work/$variant-package.log"; fail "$variant: package_test.sh build ended with $status"; }
    listing "$tree" >"$work/$variant.after"
    diff "$work/$variant.before" "$work/$variant.after" >"$work/$variant.diff" ||
        fail "$variant: the tree changed outside bt/package: $(head -n 20 "$work/$variant.diff")"
    made=$(du -sb "$tree/bt/package" 2>/dev/null | cut -f1)
    size_after=$(du -sb "$tree" | cut -f1)
    [ $((size_after - ${made:-0})) = "$size_before" ] ||
        fail "$variant: the tree was $size_before bytes, now $size_after with $made in bt/package"
    others=$(find "$tree/bt/package" -mindepth 1 ! -name 'vorla*.deb' ! -name '*.buildinfo' \
        ! -name '*.changes' ! -name build.log 2>/dev/null)
    [ -z "$others" ] || fail "$variant: bt/package holds more than the package: $(head -n 5 <<<"$others")"
    ls "$tree"/bt/package/vorla_*.deb >/dev/null 2>&1 || fail "$variant: no vorla_*.deb in bt/package"
    echo "$variant: the tree $size_before bytes before and after, bt/package $made bytes"
done
[ $failures = 0 ] && echo "package from bt: all checks passed"
exit $((failures > 0))

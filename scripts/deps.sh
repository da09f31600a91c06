#!/usr/bin/env bash
# Installs the Debian packages that are missing for building and running (run) or for
# the whole test suite as well (test).
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libucl-dev libpng-dev)
if [ "${1:-run}" = test ]; then
  packages+=(libgtest-dev libbenchmark-dev clang python3 libx11-dev xvfb xauth xdotool imagemagick x11-utils
             man-db groff-base desktop-file-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# libFuzzer's runtime comes with clang's own runtime package.
if [ "${1:-run}" = test ] && ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  missing+=("libclang-rt-dev")
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# libclang-rt-dev is a virtual name on some releases; fall back to the versioned package.
if ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  missing=("${missing[@]/libclang-rt-dev/libclang-rt-$(clang --version | sed -n 's/.*version \([0-9]*\).*/\1/p')-dev}")
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

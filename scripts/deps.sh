#!/usr/bin/env bash
# Installs the Debian packages that are missing for building and running (run), for building
# the Debian package as well (package), or for the whole test suite (test).
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev libucl-dev libpng-dev zlib1g-dev
          libdrm-dev libgpm-dev libfreetype-dev)
case "${1:-run}" in
package | test) packages+=(debhelper dpkg-dev) ;;
esac
if [ "${1:-run}" = test ]; then
  packages+=(libgtest-dev libbenchmark-dev clang python3 xvfb xauth xdotool imagemagick
             x11-utils x11-xkb-utils xclip util-linux man-db groff-base desktop-file-utils console-setup-linux
             lintian shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin appstream
             bash-completion qemu-system-x86 busybox-static kbd xfonts-utils
             otf2bdf pcf2bdf fonts-dejavu-core fonts-liberation fonts-noto-mono xfonts-base
             fonts-terminus-otb fonttools console-data git unifont)
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
updated=""
install() {
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "$updated" ]; then
    $sudo apt-get update -qq
    updated=yes
  fi
  echo "Installing: $*"
  $sudo apt-get install -y -qq --no-install-recommends "$@"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || install "${missing[@]}"

# libFuzzer's runtime comes with clang's own runtime package, named by release or by version.
if [ "${1:-run}" = test ] && ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1; then
  install libclang-rt-dev ||
    install "libclang-rt-$(clang --version | sed -n 's/.*version \([0-9]*\).*/\1/p')-dev"
fi

#!/bin/busybox sh
# The guest's first process: devices, the display and mouse modules the kernel command line
# asks for (vorla.display=drm|fb, vorla.mouse=mice|gpm), then a shell for the host on the
# second serial port.
/bin/busybox --install -s /bin
export PATH=/bin:/opt/vorla/bin HOME=/work XDG_STATE_HOME=/work/state
mkdir -p /proc /sys /dev /tmp /work
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp

display=drm mouse=mice
for arg in $(cat /proc/cmdline); do
    case $arg in
    vorla.display=*) display=${arg#*=} ;;
    vorla.mouse=*) mouse=${arg#*=} ;;
    esac
done

load() { for m in $(cat "/modules/$1"); do insmod "/modules/$m" || echo "cannot load $m"; done; }
waitfor() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; echo "no $1"; }
load mouse
waitfor /dev/input/mice
if [ "$display" = drm ]; then
    load display
    waitfor /dev/dri/card0
fi
if [ "$mouse" = gpm ]; then
    mkdir -p /run
    gpm -m /dev/input/mice -t ps2
    waitfor /dev/gpmctl
fi

stty -F /dev/ttyS1 raw -echo
exec /bin/agent </dev/ttyS1 >/dev/ttyS1 2>&1

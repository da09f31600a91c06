#!/bin/busybox sh
# The guest's first process: devices, the display and mouse modules the kernel command line
# asks for (vorla.display=drm|fb|text, vorla.mouse=mice|gpm: gpm's daemon beside the kernel's
# devices), then a shell for the host on the second serial port.
/bin/busybox --install -s /bin
export PATH=/bin:/opt/vorla/bin HOME=/work XDG_STATE_HOME=/work/state
export XDG_RUNTIME_DIR=/run/user/0
mkdir -p /proc /sys /dev /tmp /work /run /var
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
# gpm keeps its pid file in /var/run, as Debian has it: a link to /run.
ln -s /run /var/run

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
    gpm -m /dev/input/mice -t ps2
    waitfor /dev/gpmctl
    waitfor /run/gpm.pid
fi

stty -F /dev/ttyS1 raw -echo
exec /bin/agent </dev/ttyS1 >/dev/ttyS1 2>&1

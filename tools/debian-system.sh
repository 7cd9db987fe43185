# shellcheck shell=bash
# Sourced by the tools that make Debian systems with debootstrap and run
# commands in them (debian-check, arm64-system).

# debootstrap_script SUITE: the script argument debootstrap needs for SUITE:
# a debootstrap older than the release has no script by its name, and the
# one for unstable makes testing as well.
debootstrap_script() {
  [[ -e /usr/share/debootstrap/scripts/$1 ]] || echo /usr/share/debootstrap/scripts/sid
}

# stop_processes_in ROOT: ends the processes still running in a system, such
# as a server a test left behind; by their ids, found from their root folder.
stop_processes_in() {
  local root=$1 link pid
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}
    pid=${pid%/root}
    case $(readlink "$link" 2>/dev/null) in
      "$root" | "$root"/*) kill -KILL "$pid" 2>/dev/null || true ;;
    esac
  done
}

# machine_mounts ROOT: what a command in a system needs mounted, as a machine
# has it: the root a mount point of its own (so that a test can unshare a
# mount namespace inside, which makes "/" private), /proc, /sys, /dev and
# /dev/pts from this machine and a /dev/shm of its own. Meant for a mount
# namespace of its own, where the mounts end with its last process; each is
# also added to the array `mounted`, for those who unmount them sooner.
machine_mounts() {
  local root=$1 folder
  mount --bind "$root" "$root"
  mounted+=("$root")
  for folder in proc sys dev dev/pts; do
    mount --bind "/$folder" "$root/$folder"
    mounted+=("$root/$folder")
  done
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  mounted+=("$root/dev/shm")
}

# shellcheck shell=bash
# What the tools that make Debian systems and builds from this machine's
# Debian mirror share (arm64-system, debian-check, console-guest, and
# windows-libraries and web-libraries through debian-sources.sh), each of
# which sources it first:
#
#   the opening   say, fail, usage, on_exit
#   the mirror    apt_source_of, debian_mirror, write_sources
#   a system      debootstrap_script, in_system, stop_processes_in
#   a cache       take_lock, is_current, replace_with

# --- The opening ----------------------------------------------------------

# say MESSAGE: the message on standard error, after the tool's name. A tool
# whose messages are a log of its run on standard output (debian-check)
# defines its own.
say() { echo "${0##*/}: $*" >&2; }

# fail MESSAGE: says it on standard error and ends the tool with status 1.
fail() {
  say "$*" >&2
  exit 1
}

# usage: the tool's header comment, from its second line to `set -euo`, and
# the end of the tool with status 2.
usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

# on_exit COMMAND [ARG...]: COMMAND runs when the tool ends, however it ends:
# an interrupt or a termination ends it too, with status 130 or 143, where
# bash would otherwise die of the signal without running the EXIT trap.
on_exit() {
  # shellcheck disable=SC2064 # the words as they are now
  trap "$(printf '%q ' "$@")" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# --- The mirror -----------------------------------------------------------

# The first "deb" source of a suite among this machine's apt sources, in the
# one-line form (*.list) or deb822 (*.sources).
apt_source_of() {
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list
    /etc/apt/sources.list.d/*.sources)
  local present=() file
  for file in "${files[@]}"; do
    [[ -f $file ]] && present+=("$file")
  done
  ((${#present[@]})) || return 0
  awk -v want="$1" '
    function has(list, word) {
      gsub(/[ \t]+/, " ", list)
      return index(" " list " ", " " word " ") > 0
    }
    # A deb822 paragraph ends at an empty line or at the end of its file.
    function paragraph(uris) {
      if (has(field["types"], "deb") && has(field["suites"], want) && field["enabled"] !~ /no/) {
        split(field["uris"], uris, /[ \t]+/)
        print (uris[1] != "" ? uris[1] : uris[2])
        found = 1
        exit
      }
      delete field
      key = ""
    }
    FNR == 1 { paragraph() }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[ \t]*$/) paragraph()
      else if ($0 ~ /^#/) next
      else if ($0 ~ /^[ \t]/ && key != "") field[key] = field[key] " " $0
      else if (match($0, /^[A-Za-z-]+:/)) {
        key = tolower(substr($0, 1, RLENGTH - 1))
        field[key] = substr($0, RLENGTH + 1)
      }
      next
    }
    {
      sub(/#.*/, "")
      if ($1 != "deb") next
      i = 2
      if ($i ~ /^\[/) {
        while (i <= NF && $i !~ /\]$/) i++
        i++
      }
      if ($(i + 1) == want) {
        print $i
        found = 1
        exit
      }
    }
    END { if (!found) paragraph() }
  ' "${present[@]}"
}

# debian_mirror SUITE: the mirror of SUITE among this machine's apt sources,
# else Debian's own.
debian_mirror() {
  local mirror
  mirror=$(apt_source_of "$1")
  echo "${mirror:-http://deb.debian.org/debian}"
}

# write_sources ROOT SUITE MIRROR [SECURITY]: the apt sources of a new system:
# the release and its updates from MIRROR, its security updates from
# SECURITY where there is one.
write_sources() {
  local root=$1 suite=$2 mirror=$3 security=${4:-}
  {
    echo "deb $mirror $suite main"
    echo "deb $mirror $suite-updates main"
    [[ -z $security ]] || echo "deb $security $suite-security main"
  } >"$root/etc/apt/sources.list"
}

# --- A system -------------------------------------------------------------

# debootstrap_script SUITE: the script argument debootstrap needs for SUITE:
# a debootstrap older than the release has no script by its name, and the
# one for unstable makes testing as well.
debootstrap_script() {
  [[ -e /usr/share/debootstrap/scripts/$1 ]] || echo /usr/share/debootstrap/scripts/sid
}

# in_system [--exec] [OPTION...] ROOT VAR=VALUE... COMMAND...: runs COMMAND as
# root in the system in ROOT, in a mount namespace of its own, with no more
# environment than the VAR=VALUE given (env's own form). This machine never
# sees the mounts, and they end with the command, however it ends. The system
# gets what a command needs mounted, as a machine has it: the root a mount
# point of its own (so that a test can unshare a mount namespace inside,
# which makes "/" private), /proc, /sys, /dev and /dev/pts from this machine
# and a /dev/shm of its own. The options, in the order they are applied:
#
#   --exec          first: in place of the tool's process, which becomes the
#                   command's, so that the tool's parent waits for it and
#                   signals it as any other
#   --over LOWER    the system a fresh writable layer over the one in LOWER:
#                   ROOT is then the folder where a tmpfs takes the layer and
#                   the system's root, ROOT/root
#   --layer DIR     with --over, the layer kept in DIR (DIR/upper and
#                   DIR/work, which a later run continues); empty, none kept
#   --devices       /proc, /sys and /dev from this machine, and no more
#   --tmp           a /tmp of its own
#   --archives DIR  DIR as apt's downloads, /var/cache/apt/archives
#   --resolv        this machine's name server, copied in
#   --bind PATH     PATH at the same place inside, any number of times
#   --as UID:GID    the command run as that user and group
#   --unmount       the mounts undone when the command ends, rather than with
#                   the namespace, which a process left behind in the system
#                   would keep
in_system() {
  local replace=()
  if [[ ${1:-} == --exec ]]; then
    replace=(exec)
    shift
  fi
  # shellcheck disable=SC2016 # expanded by the bash in the namespace
  "${replace[@]}" unshare --mount --propagation private -- bash -euo pipefail -c '
    . "$1"
    shift
    mount_and_enter "$@"
  ' "${0##*/}" "${BASH_SOURCE[0]}" "$@"
}

# mount_and_enter: in_system's side in the new mount namespace.
mount_and_enter() {
  local over="" layer="" devices=false tmp=false archives="" resolv=false binds=() user=""
  local unmount=false
  while [[ $1 == --* ]]; do
    case $1 in
      --over) over=$2 && shift ;;
      --layer) layer=$2 && shift ;;
      --devices) devices=true ;;
      --tmp) tmp=true ;;
      --archives) archives=$2 && shift ;;
      --resolv) resolv=true ;;
      --bind) binds+=("$2") && shift ;;
      --as) user=$2 && shift ;;
      --unmount) unmount=true ;;
      *) fail "in_system: no option $1" ;;
    esac
    shift
  done
  local root=$1 folder path
  shift
  mounted=()
  if $unmount; then
    trap unmount_all EXIT
  fi
  if [[ -n $over ]]; then
    mount -t tmpfs -o mode=755 murk-layer "$root"
    mounted+=("$root")
    if [[ -z $layer ]]; then
      mkdir "$root/upper" "$root/work"
      layer=$root
    fi
    root=$root/root
    mkdir "$root"
    mount -t overlay overlay -o "lowerdir=$over,upperdir=$layer/upper,workdir=$layer/work" "$root"
    mounted+=("$root")
  fi
  if $devices; then
    for folder in proc sys dev; do
      mount --bind "/$folder" "$root/$folder"
      mounted+=("$root/$folder")
    done
  else
    machine_mounts "$root"
  fi
  if $tmp; then
    mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
    mounted+=("$root/tmp")
  fi
  if [[ -n $archives ]]; then
    mount --bind "$archives" "$root/var/cache/apt/archives"
    mounted+=("$root/var/cache/apt/archives")
  fi
  if $resolv; then
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  fi
  for path in "${binds[@]}"; do
    if [[ -d $path ]]; then mkdir -p "$root$path"; else mkdir -p "$root${path%/*}" && touch "$root$path"; fi
    mount --rbind "$path" "$root$path"
    mounted+=("$root$path")
  done
  local userspec=()
  [[ -z $user ]] || userspec=(--userspec="$user" --groups="${user#*:}")
  if $unmount; then
    chroot "${userspec[@]}" "$root" /usr/bin/env -i "$@"
  else
    exec chroot "${userspec[@]}" "$root" /usr/bin/env -i "$@"
  fi
}

# unmount_all: what mount_and_enter mounted, the last first.
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" || umount -l "${mounted[i]}"
  done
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

# machine_mounts ROOT: in_system's mounts of a system; each is also added to
# the array `mounted`.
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

# --- A cache --------------------------------------------------------------
# A cache holds what takes long to make (a system, a build) under a key, a
# hash of what goes into it: a tool looks for it with is_current, and when it
# must make it, takes the cache's lock, looks again (another run may have made
# it meanwhile), makes it in a new folder that on_exit removes should the tool
# fail, and puts that in place with replace_with, marked with its key last.

# take_lock FILE [FOLDER]: the lock in FILE, held on descriptor 9 until the
# tool ends; when another run holds it, says so (with FOLDER, the cache's
# folder) and waits.
take_lock() {
  exec 9>"$1"
  if [[ -z ${2:-} ]]; then
    flock 9
  elif ! flock -n 9; then
    say "waiting for another run to finish with $2"
    flock 9
  fi
}

# is_current FOLDER KEY: whether FOLDER is there and was made with KEY.
is_current() {
  [[ -f $1/key && $(cat "$1/key") == "$2" ]]
}

# replace_with NEW FOLDER [KEY]: NEW, marked with KEY, in FOLDER's place;
# not while a command runs in the old one (such a run holds a shared lock on
# FOLDER/key, as arm64-system's does).
replace_with() {
  local new=$1 folder=$2
  [[ -z ${3:-} ]] || echo "$3" >"$new/key"
  if [[ -f $folder/key ]]; then
    exec 8<"$folder/key"
    flock 8
  fi
  rm -rf --one-file-system "${folder:?}"
  mv "$new" "$folder"
}

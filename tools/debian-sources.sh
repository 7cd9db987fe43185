# shellcheck shell=bash
# Sourced by the tools that build the game's libraries for another system from
# Debian 12's own source packages (windows-libraries, web-libraries): SDL2,
# SDL2_ttf over a static FreeType, and SDL2_mixer with WAV and MP3 (its
# bundled dr_mp3) and nothing else.
#
# A tool sets $tree to its source tree, calls libraries_begin SYSTEM "$@",
# builds with `build` into $stage from the unpacked sources in $sdl, $ttf,
# $mixer and $freetype, and ends with libraries_end, which adds the licences
# and prints the folder.
#
# The sources come through a private apt configuration (its own sources
# list, with a deb-src line for this machine's bookworm mirror, its own lists
# and cache), so the machine's apt sources stay untouched and apt checks the
# signed indexes as usual. A build is kept in
# /var/cache/murkhollow/SYSTEM/KEY when that is writable, else below
# ${XDG_CACHE_HOME:-~/.cache}/murkhollow/SYSTEM, KEY a hash of the four
# source versions, of the tool and of this file; a stale one is built anew
# and the old ones removed.

# shellcheck disable=SC2154 # the tool's source tree
. "$tree/tools/debian-system.sh"

sources=(libsdl2 libsdl2-ttf libsdl2-mixer freetype)

# The options every system builds the libraries with, for the tools' own
# calls of build. Only what a TrueType font needs: no compressed fonts, no PNG glyphs, no
# HarfBuzz.
# shellcheck disable=SC2034
freetype_options=(-DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
# shellcheck disable=SC2034
ttf_options=(-DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF)
# WAV and MP3, the latter through the dr_mp3 that comes with SDL2_mixer.
# shellcheck disable=SC2034
mixer_options=(-DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON
  -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON)

# libraries_begin SYSTEM [--check]: prints the folder and ends the tool when
# it is built and up to date (or fails with --check when it is not);
# otherwise takes the cache's lock and fetches and unpacks the sources.
libraries_begin() {
  local system=$1 check=false arg
  shift
  for arg in "$@"; do
    case $arg in
      --check) check=true ;;
      *) usage ;;
    esac
  done

  local system_cache=${MURK_DEBIAN_CACHE:-/var/cache/murkhollow}
  if mkdir -p "$system_cache/$system" 2>/dev/null && [[ -w $system_cache/$system ]]; then
    cache=$system_cache/$system
  else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/murkhollow/$system
    mkdir -p "$cache"
  fi
  # The compilers' flags, which name the build's folders, are split at
  # white space.
  [[ $cache != *[[:space:]]* ]] ||
    fail "white space in the path of $cache: name another folder in XDG_CACHE_HOME"

  apt_dir=$cache/apt
  apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::State::status=$apt_dir/status" -o "APT::Get::List-Cleanup=0")
  # The lists are fetched again once a day, so that a point release's
  # sources (a fixed FreeType, say) are taken up.
  if ! $check && [[ -z $(find "$apt_dir/lists/fetched" -mmin -1440 2>/dev/null) ]]; then
    refresh_lists
  fi
  [[ -f $apt_dir/lists/fetched ]] || fail "no source lists yet: run tools/${0##*/}"

  declare -gA version
  local source
  for source in "${sources[@]}"; do
    version[$source]=$(apt-cache "${apt_options[@]}" showsrc "$source" |
      awk -v want="$source" '$1 == "Package:" { p = $2 } p == want && $1 == "Version:" { print $2 }' |
      sort -V | tail -1)
    [[ -n ${version[$source]} ]] || fail "no source package $source in bookworm"
  done
  local key
  key=$({
    for source in "${sources[@]}"; do echo "$source ${version[$source]}"; done
    cat "$0" "${BASH_SOURCE[0]}"
  } | sha256sum | cut -c1-16)
  prefix=$cache/$key

  if [[ -f $prefix/done ]]; then
    echo "$prefix"
    exit 0
  fi
  $check && fail "no up-to-date libraries in $prefix: make them with tools/${0##*/}"

  take_lock "$cache/lock" "$cache"
  # Another run may have built it meanwhile.
  if [[ -f $prefix/done ]]; then
    echo "$prefix"
    exit 0
  fi

  started=$SECONDS
  work=$(mktemp -d "$cache/new.XXXXXX")
  on_exit rm -rf --one-file-system "$work"
  # Installed in place, marked done last: an interrupted build is made anew.
  stage=$prefix
  rm -rf --one-file-system "$stage"
  mkdir -p "$work/src" "$stage/licenses"
  (
    cd "$work/src"
    for source in "${sources[@]}"; do
      apt-get "${apt_options[@]}" -qq source "$source=${version[$source]}" >"$work/$source.log" 2>&1 ||
        {
          tail -20 "$work/$source.log" >&2
          exit 1
        }
    done
  ) || fail "apt-get source failed"
  say "sources fetched and unpacked after $((SECONDS - started)) s"

  sdl=$(folder_of libsdl2 SDL2)
  ttf=$(folder_of libsdl2-ttf SDL2_ttf)
  mixer=$(folder_of libsdl2-mixer SDL2_mixer)
  freetype=$(folder_of freetype freetype)
  [[ -d $sdl && -d $ttf && -d $mixer && -d $freetype ]] || fail "unexpected folders in $work/src"
  jobs=$(nproc 2>/dev/null || echo 2)
  configure=(cmake)
}

refresh_lists() {
  local mirror
  mirror=$(debian_mirror bookworm)
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  : >"$apt_dir/status"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
    >"$apt_dir/sources.list"
  apt-get "${apt_options[@]}" -qq update >&2 || fail "apt-get update of $mirror's sources failed"
  touch "$apt_dir/lists/fetched"
}

# folder_of SOURCE UPSTREAM: where apt-get source unpacked SOURCE, whose
# upstream tarball may also be named after UPSTREAM.
folder_of() {
  local upstream=${version[$1]#*:}
  upstream=${upstream%-*}
  find "$work/src" -maxdepth 1 -type d -name "$1-${upstream}" -o -maxdepth 1 -type d \
    -name "$2-${upstream%%+*}*" | head -1
}

# build NAME FOLDER CMAKE-OPTION...: configures with "${configure[@]}" (cmake
# unless the tool says otherwise) and the tool's "${common[@]}" options,
# builds and installs; its log is shown when it fails.
build() {
  local name=$1 folder=$2
  shift 2
  say "building $name"
  # shellcheck disable=SC2154 # the tool's options for every library
  {
    "${configure[@]}" -S "$folder" -B "$work/build-$name" "${common[@]}" "$@" &&
      cmake --build "$work/build-$name" -j "$jobs" &&
      cmake --install "$work/build-$name"
  } >"$work/$name.build.log" 2>&1 || {
    tail -30 "$work/$name.build.log" >&2
    fail "building $name failed; see its log above"
  }
}

# libraries_end: adds the licences of what was built and the sources'
# versions, marks the folder done, removes the stale ones and prints it.
libraries_end() {
  install -m 644 "$sdl/LICENSE.txt" "$stage/licenses/SDL2.txt"
  install -m 644 "$ttf/LICENSE.txt" "$stage/licenses/SDL2_ttf.txt"
  install -m 644 "$mixer/LICENSE.txt" "$stage/licenses/SDL2_mixer.txt"
  install -m 644 "$freetype/docs/FTL.TXT" "$stage/licenses/FreeType.txt"
  # dr_mp3 states its licence at the end of its header.
  local drmp3 source old
  drmp3=$(find "$mixer" -name dr_mp3.h | head -1)
  [[ -n $drmp3 ]] || fail "no dr_mp3.h in $mixer"
  sed -n '/^This software is available as a choice/,/^\*\//p' "$drmp3" | sed '$d' \
    >"$stage/licenses/dr_mp3.txt"
  [[ -s $stage/licenses/dr_mp3.txt ]] || fail "no licence found in $drmp3"
  for source in "${sources[@]}"; do echo "$source ${version[$source]}"; done >"$stage/versions"
  touch "$stage/done"

  for old in "$cache"/*/; do
    old=${old%/}
    [[ $old == "$prefix" || $old == "$cache/apt" || $old == "$work" ]] || rm -rf --one-file-system "$old"
  done
  say "built in $((SECONDS - started)) s"
  echo "$prefix"
}

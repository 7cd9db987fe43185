# shellcheck shell=bash
# Sourced by the tools that make Debian systems from this machine's mirror
# (debian-check, console-guest): apt_source_of SUITE prints the mirror of
# SUITE among this machine's apt sources, or nothing.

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

#!/usr/bin/env bash
# Fails when a file of the product code includes a file of a layer that cmake/layers.txt does not allow it
# to include (an include that points up or sideways), printing file:line and the offending edge. Reads the
# sources only; needs no build. Usage: scripts/check-layers.sh [ROOT] (default: this checkout).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
table=cmake/layers.txt

# Every file of the tree, so that an include can be told from a header found through an include folder.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard)
else
  files=$(find . -type f -not -path './.git/*' -not -path './build*' | sed 's|^\./||')
fi
places=$(grep -v '^\s*#' "$table" | awk -F: '{ n = split($1, f, " "); for (i = 2; i <= n; ++i) print f[i] }')
sources=$(printf '%s\n' "$files" | grep -E '\.(h|hpp|c|cc|cpp)$' |
  awk -v places="$places" 'BEGIN { n = split(places, p, "\n") }
    { for (i = 1; i <= n; ++i) if (index($0, p[i]) == 1) { print; next } }')

# file:line:text of every quoted include (a batch of files without one is no fault), then the check itself.
printf '%s\n' "$sources" | { xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null || true; } |
  awk -v table="$table" -v files="$files" '
  function layer_of(path,    i, best, len) {
    best = ""; len = 0
    for (i = 1; i <= nplaces; ++i)
      if (index(path, place[i]) == 1 && length(place[i]) > len) { best = place_layer[i]; len = length(place[i]) }
    return best
  }
  function dir_of(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/)) : "" }
  BEGIN {
    nfiles = split(files, list, "\n")
    for (i = 1; i <= nfiles; ++i) exists[list[i]] = 1
    while ((getline line < table) > 0) {
      ++lineno
      if (line ~ /^[[:space:]]*(#|$)/) continue
      if (index(line, ":") == 0) { printf "%s:%d: no colon between places and allowed layers\n", table, lineno; bad = 1; continue }
      split(line, halves, ":")
      n = split(halves[1], left, " ")
      name = left[1]
      if (name in defined) { printf "%s:%d: layer %s defined twice\n", table, lineno, name; bad = 1 }
      defined[name] = 1
      for (i = 2; i <= n; ++i) { place[++nplaces] = left[i]; place_layer[nplaces] = name }
      m = split(halves[2], right, " ")
      for (i = 1; i <= m; ++i) {
        if (!(right[i] in defined) || right[i] == name) {
          printf "%s:%d: %s may only rest on layers defined above it, not %s\n", table, lineno, name, right[i]; bad = 1
        }
        allowed[name, right[i]] = 1
        # What a layer rests on, directly or through others: an include of such a layer that the table
        # leaves out skips a level; one of any other layer points up or sideways.
        below[name, right[i]] = 1
        for (other in defined) if ((right[i], other) in below) below[name, other] = 1
      }
    }
  }
  bad { next }  # the table is wrong: the includes are read to the end, not checked
  {
    # file:line:#include "path"
    split($0, parts, ":")
    file = parts[1]; at = parts[2]
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    # Resolved as the compiler does: beside the including file first, then from the root.
    if ((dir_of(file) target) in exists) target = dir_of(file) target
    else if (!(target in exists)) next  # not a file of this tree: found through an include folder
    from = layer_of(file); to = layer_of(target)
    if (to == "") { printf "%s:%s: %s includes %s, which belongs to no layer\n", file, at, from, target; ++faults; next }
    if (from == to || (from, to) in allowed) { ++checked; next }
    printf "%s:%s: %s -> %s points %s (includes %s)\n", file, at, from, to, ((to, from) in below ? "up" : ((from, to) in below ? "past a layer it rests on" : "sideways")), target
    ++faults
  }
  END {
    if (bad) exit 2
    if (faults) { printf "check-layers: %d include(s) against %s\n", faults, table; exit 1 }
    printf "check-layers: %d includes keep to %s\n", checked, table
  }'

#!/usr/bin/env bash
# Chessboard pictures read back by the recogniser: the piece pictures of xboard (Debian package xboard) are
# drawn at three square sizes into raw RGBA files, and kvbench draws 100 diagrams of random legal positions
# from them (four square colourings, with and without a framed margin) and counts the exact read-backs.
# Usage: bench/diagram_bench.sh <build dir> [--write <fixture folder>]
set -euo pipefail
build=${1:-build}
shift || true
themes=/usr/share/games/xboard/themes/default
[ -d "$themes" ] || { echo "xboard's piece pictures are missing (apt-get install xboard)" >&2; exit 1; }
pieces=$(mktemp -d)
trap 'rm -rf "$pieces"' EXIT
for size in 32 45 60; do
  mkdir -p "$pieces/$size"
  for colour in White Black; do
    for kind in King:K Queen:Q Rook:R Bishop:B Knight:N Pawn:P; do
      name=${kind%%:*} letter=${kind##*:}
      rsvg-convert -w "$size" -h "$size" -f png "$themes/$colour$name.svg" -o "$pieces/$size/piece.png"
      convert "$pieces/$size/piece.png" -depth 8 "rgba:$pieces/$size/${colour:0:1}$letter.rgba"
    done
  done
  rm -f "$pieces/$size/piece.png"
  for f in "$pieces/$size"/W*.rgba "$pieces/$size"/B*.rgba; do
    b=$(basename "$f"); mv "$f" "$pieces/$size/$(echo "${b:0:1}" | tr 'WB' 'wb')${b:1}"
  done
done
"$build/bench/kvbench" diagram-recognition "$pieces" --count 100 "$@"

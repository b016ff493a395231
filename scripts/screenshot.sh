#!/usr/bin/env bash
# Starts the Standalone app on a virtual display, takes a picture of its window at
# 100 % zoom, crops it to the plug-in window and writes it to docs/screenshot.png.
# Builds the app first if needed.
set -euo pipefail
cd "$(dirname "$0")/.."

app="build/QX230_artefacts/Release/Standalone/Corvane QX-230"
out=docs/screenshot.png
title="Corvane QX-230"
# The plug-in window at 100 % zoom. In the app's window it rests on the bottom
# border, between the side borders; the app's title bar with its "Options" button
# and its "Audio input is muted" banner lie above it.
editor_width=1436
editor_height=651

# Inside the virtual display: start the app, wait for its window, take the picture.
if [ "${1:-}" = "--inside-display" ]; then
    shot=$2
    "$app" &
    pid=$!
    found=0
    window=""
    for _ in $(seq 1 100); do
        window=$(xwininfo -root -tree | grep -F "\"$title\": (" | awk '{ print $1; exit }' || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -n "$window" ]; then
        found=1
        sleep 2 # let the window finish painting
        xwd -silent -id "$window" -out "$shot"
    fi
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    [ "$found" = 1 ] || { echo "The app's window did not appear." >&2; exit 1; }
    exit 0
fi

if [ ! -x "$app" ]; then
    scripts/install-deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build build --parallel "$(nproc)" --target QX230_Standalone
fi

# A fresh home: no saved zoom or audio settings of the user's reach the picture.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# The display is large enough that 100 % lies within 80 % of it.
HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    xvfb-run -a -s "-screen 0 1920x1200x24" "$0" --inside-display "$home/window.xwd"

width=$(identify -format '%w' "xwd:$home/window.xwd")
height=$(identify -format '%h' "xwd:$home/window.xwd")
border=$(( (width - editor_width) / 2 ))
top=$(( height - border - editor_height ))
if [ "$border" -lt 0 ] || [ "$top" -lt 0 ]; then
    echo "The app's window (${width}x${height}) is smaller than the plug-in window." >&2
    exit 1
fi

mkdir -p "$(dirname "$out")"
convert "xwd:$home/window.xwd" -crop "${editor_width}x${editor_height}+${border}+${top}" +repage "png:$out"
echo "Wrote $out ($(identify -format '%wx%h' "$out"))"

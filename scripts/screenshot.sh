#!/usr/bin/env bash
# Starts the Standalone app on a virtual display, takes a picture of its window at
# 100 % zoom and writes it to docs/screenshot.png. Builds the app first if needed.
set -euo pipefail
cd "$(dirname "$0")/.."

app="build/QX230_artefacts/Release/Standalone/Corvane QX-230"
out=docs/screenshot.png

if [ ! -x "$app" ]; then
    scripts/install-deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build build --parallel "$(nproc)" --target QX230_Standalone
fi

# A fresh home: no saved zoom or audio settings of the user's reach the picture.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# Runs inside the virtual display (large enough that 100 % is within 80 % of it).
capture() {
    local app=$1 out=$2 shot=$3
    "$app" &
    local pid=$!
    local found=0
    for _ in $(seq 1 100); do
        if xwd -silent -name "Corvane QX-230" -out "$shot" 2> /dev/null; then
            found=1
            break
        fi
        sleep 0.2
    done
    if [ "$found" = 1 ]; then
        sleep 2 # let the window finish painting
        xwd -silent -name "Corvane QX-230" -out "$shot"
    fi
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    [ "$found" = 1 ] || { echo "The app's window did not appear." >&2; return 1; }
    convert "xwd:$shot" "png:$out"
}
export -f capture

HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    xvfb-run -a -s "-screen 0 1920x1200x24" bash -c 'capture "$@"' _ "$app" "$out" "$home/window.xwd"

echo "Wrote $out ($(identify -format '%wx%h' "$out"))"

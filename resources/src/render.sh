#!/bin/sh
# Re-renders all editor pictures into resources/ and compresses them.
# Needs: python3-cairo python3-numpy python3-pil pngquant optipng
#        fonts-roboto-unhinted fonts-league-spartan fonts-b612 (see README.md)
set -e
export PYTHONDONTWRITEBYTECODE=1
here=$(cd "$(dirname "$0")" && pwd)
res=$(dirname "$here")
/usr/bin/python3 "$here/render_all.py"
# Large pictures: palette with alpha (visually lossless here), then lossless recompression.
for f in panel_background knob_filmstrip about_background; do
    pngquant --quality=85-98 --speed 1 --strip --force --output "$res/$f.png" "$res/$f.png"
done
optipng -quiet -o2 -strip all "$res"/*.png
du -ch "$res"/*.png | tail -n 1

"""Renders every picture of the editor into resources/."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import controls  # noqa: E402
import panel  # noqa: E402
import preview  # noqa: E402
import window  # noqa: E402


def main():
    controls.render_all()
    panel.render_all()
    with tempfile.TemporaryDirectory() as tmp:
        photo = os.path.join(tmp, "panel_photo.png")
        preview.main(photo, 2.0)
        window.render_all(photo)


if __name__ == "__main__":
    main()

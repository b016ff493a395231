#!/usr/bin/env bash
# Builds the plug-in in every format, installs the VST3 and LV2 into the user's
# plug-in folders and starts the Standalone app when a display is available.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

artefacts=build/QX230_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Corvane QX-230.vst3" "$HOME/.lv2/Corvane QX-230.lv2"
cp -r "$artefacts/VST3/Corvane QX-230.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Corvane QX-230.lv2" "$HOME/.lv2/"
echo "Installed: $HOME/.vst3/Corvane QX-230.vst3 and $HOME/.lv2/Corvane QX-230.lv2"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$artefacts/Standalone/Corvane QX-230"
else
    echo "No display: not starting the Standalone app ($artefacts/Standalone/Corvane QX-230)."
fi

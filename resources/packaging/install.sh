#!/bin/sh
# Installs Lowmancer into your own plug-in folders (no root needed):
#   ~/.vst3/Lowmancer.vst3, ~/.lv2/Lowmancer.lv2, ~/.vst/Lowmancer.so,
#   ~/.local/bin/lowmancer and ~/.local/bin/lowmancer-render.
# The plug-in sets up your presets folder with the factory bank when it first starts.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.vst" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Lowmancer.vst3" "$HOME/.lv2/Lowmancer.lv2"
cp -R "$here/Lowmancer.vst3" "$HOME/.vst3/"
cp -R "$here/Lowmancer.lv2" "$HOME/.lv2/"
cp "$here/Lowmancer.so" "$HOME/.vst/Lowmancer.so"
cp "$here/bin/lowmancer" "$here/bin/lowmancer-render" "$HOME/.local/bin/"
echo "Lowmancer installed in ~/.vst3, ~/.lv2, ~/.vst and ~/.local/bin"

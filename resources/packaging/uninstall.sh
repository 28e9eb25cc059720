#!/bin/sh
# Removes exactly what install.sh installed. Your presets are yours: they stay.
set -eu
rm -rf "$HOME/.vst3/Lowmancer.vst3" "$HOME/.lv2/Lowmancer.lv2"
rm -f "$HOME/.vst/Lowmancer.so" "$HOME/.local/bin/lowmancer" "$HOME/.local/bin/lowmancer-render"
# Folders the install created and nothing else uses.
for folder in "$HOME/.vst3" "$HOME/.lv2" "$HOME/.vst" "$HOME/.local/bin" "$HOME/.local"; do
    rmdir "$folder" 2>/dev/null || true
done
echo "Lowmancer removed (presets kept)"

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// How Lowmancer reads and writes its own small files (presets, settings): only regular files,
// never more than a known size, read once into memory; written beside the target and moved into
// place only when complete. A pipe would block the window for ever, a device like /dev/zero never
// ends, and a huge file would freeze whoever reads it.

namespace lowmancer
{

// A regular file, through links: not a folder, pipe, device or socket.
bool isRegularFile(const juce::File& file);

// Reads all of `source` into `bytes` when it is a regular file of at most `maximumBytes`.
bool readRegularFile(const juce::File& source, std::size_t maximumBytes, juce::MemoryBlock& bytes);

// Writes `data` to a temporary file beside `target` and moves it into place only when every byte
// arrived, so a failed write (full disk, no permission) never leaves half a file where a good one
// was.
bool writeFileSafely(const juce::File& target, const void* data, std::size_t size);

// Renames `from` (a file or a folder) to `to` in one step on the same volume, never replacing a
// file or a filled folder that `to` already names (on Windows, nothing that it names): whoever
// looks finds the old name or the new one, never a half-moved folder. The names are passed to the
// system as it spells them (UTF-16 on Windows, where narrow names go through the ANSI code page).
bool renameWithoutReplacing(const juce::File& from, const juce::File& to);

// Creates `folder` and the folders above it, also while another instance is creating some of them
// (the framework's own call gives up on the first one that appeared meanwhile).
bool createFolders(const juce::File& folder);

} // namespace lowmancer

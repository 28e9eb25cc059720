#pragma once

#include <juce_core/juce_core.h>

// Where a user's files live, found without trusting the environment blindly.

namespace lowmancer
{

// The user's home folder: HOME when it is an absolute path, otherwise the account's own home;
// an invalid File when neither is (a render must not write at the root because HOME is empty).
juce::File userHomeFolder();

// The folder for the user's application data, the same one the framework names: on Windows the
// roaming application-data folder; elsewhere ~/.config (or the existing folder that
// ~/.config/user-dirs.dirs gives as XDG_CONFIG_HOME; that file is read only when it is a small
// regular file). Invalid when there is no home folder.
juce::File userConfigFolder();

} // namespace lowmancer

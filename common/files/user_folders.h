// SPDX-License-Identifier: GPL-3.0-or-later
// Where a program keeps its user's files, by the XDG base directory rules.
#pragma once

#include <filesystem>
#include <string_view>

namespace pellory {

enum class UserFiles {
    Config, ///< $XDG_CONFIG_HOME, else ~/.config
    Data,   ///< $XDG_DATA_HOME, else ~/.local/share
};

/// The folder Program keeps its files of that kind in: "$XDG_CONFIG_HOME/
/// Program" and so on. A relative XDG value is ignored, as an unset one is;
/// empty without either it or a home.
std::filesystem::path UserFolder(UserFiles Kind, std::string_view Program);

} // namespace pellory

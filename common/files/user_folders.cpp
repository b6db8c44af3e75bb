// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_folders.h"

#include <cstdlib>

namespace pellory {

std::filesystem::path UserFolder(UserFiles Kind, std::string_view Program) {
    const bool config = Kind == UserFiles::Config;
    const char* xdg = std::getenv(config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME");
    // The slash test also passes over an empty value, whose first character is the terminator.
    if (xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / Program;
    }
    const char* home = std::getenv("HOME");
    // An empty HOME would give a relative path that depends on the working directory.
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    const std::filesystem::path base = std::filesystem::path(home);
    return (config ? base / ".config" : base / ".local" / "share") / Program;
}

} // namespace pellory

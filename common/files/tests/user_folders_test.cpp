// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using pellory::UserFiles;
using pellory::UserFolder;

// Copies the value out, because a later setenv or unsetenv may invalidate the pointer getenv
// returned. An unset variable becomes nullopt and stays apart from an empty one, so Set can
// restore either state.
std::optional<std::string> Get(const char* Name) {
    const char* v = std::getenv(Name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void Set(const char* Name, const std::optional<std::string>& Value) {
    if (Value) {
        ::setenv(Name, Value->c_str(), 1);
    } else {
        ::unsetenv(Name);
    }
}

TEST(UserFolders, FollowTheXdgRulesWithTheHomeAsTheirFallback) {
    const auto home = Get("HOME"), config = Get("XDG_CONFIG_HOME"), data = Get("XDG_DATA_HOME");
    struct Case {
        UserFiles kind;
        std::optional<std::string> xdg, home;
        std::string expected;
    } cases[] = {
        {UserFiles::Config, "/cfg", "/home/u", "/cfg/pellory"},
        {UserFiles::Config, std::nullopt, "/home/u", "/home/u/.config/pellory"},
        {UserFiles::Config, "relative", "/home/u", "/home/u/.config/pellory"},
        {UserFiles::Data, "/data", "/home/u", "/data/pellory"},
        {UserFiles::Data, "", "/home/u", "/home/u/.local/share/pellory"},
        {UserFiles::Data, "relative", std::nullopt, ""},
        {UserFiles::Config, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        // Only the variable that the case's kind reads is changed; UserFolder never looks at the
        // other one.
        Set(c.kind == UserFiles::Config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME", c.xdg);
        Set("HOME", c.home);
        EXPECT_EQ(UserFolder(c.kind, "pellory"), c.expected) << c.xdg.value_or("(unset)");
    }
    // EXPECT_EQ does not leave the test on a mismatch, so the caller's environment is put back
    // even after a failed case.
    Set("HOME", home);
    Set("XDG_CONFIG_HOME", config);
    Set("XDG_DATA_HOME", data);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// pellory-edit's command line, read before the application object exists, so
// that --help, --version and a usage error need no display.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace editor {

struct ProgramArgs {
    enum class Action { Edit, Help, Version, UsageError };
    Action What = Action::Edit;
    std::optional<QString> Map; ///< the map to open; none: a new level
    QString Text;               ///< the help text, or why the command line was refused
};

/// Whether Arg is one of Qt's own options (-platform, -style, ...), which
/// QApplication takes itself; TakesValue when the next argument is its value.
bool IsQtOption(const QString& Arg, bool& TakesValue);

/// Reads the whole command line, the program's name first:
/// [MAP], --help, --version, and Qt's own --help-all; Qt's own options
/// (IsQtOption) are passed over, for QApplication.
ProgramArgs ParseProgramArgs(const QStringList& Arguments);

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's built-in resources (the BITBACK picture, the demo script, the
// icon) and the checks made on them at start: a missing or damaged one is an
// error that names it, never a black window or a demo that plays nothing.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace quarrow {

/// A built-in resource is missing or unreadable; what() names it.
class TResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline const QString BitbackResource = QStringLiteral(":/quarrow/BITBACK.bmp");
inline const QString ScriptResource = QStringLiteral(":/quarrow/demo-script.txt");
inline const QString IconResource = QStringLiteral(":/quarrow/quarrow.png");

/// The demo script's lines from `path`; throws `TResourceError` when the file
/// cannot be read, is empty or holds a line that is no "p c r".
QStringList LoadDemoScript(const QString& path);
/// Throws `TResourceError` unless `path` decodes as a picture of `size` (any
/// size when `size` is invalid).
void CheckPicture(const QString& path, QSize size);

} // namespace quarrow

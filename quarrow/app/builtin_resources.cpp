// SPDX-License-Identifier: GPL-3.0-or-later
#include "builtin_resources.h"

#include "quarrow/board.h"

#include <QFile>
#include <QImage>

#include <string>

namespace quarrow {

// Each check reads its resource in full and throws TResourceError at the first fault, so a caller
// that gets past it holds a script whose lines all parse, or a path that decoded at the wanted
// size.
QStringList LoadDemoScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw TResourceError("built-in demo script " + path.toStdString() +
                             " cannot be read: " + file.errorString().toStdString());
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Splitting "a\n" gives "a" and an empty piece, so a file ending in a newline would fail
        // the parse below without this skip.
        if (line.isEmpty()) {
            continue;
        }
        // Only the parse's verdict counts here; the text itself is returned.
        TScriptLine parsed{};
        if (!ParseScriptLine(line.toStdString(), parsed)) {
            throw TResourceError("built-in demo script " + path.toStdString() + ": line " +
                                 std::to_string(lines.size() + 1) + " \"" + line.toStdString() +
                                 "\" is not \"block column row\"");
        }
        lines << line;
    }
    if (lines.isEmpty()) {
        throw TResourceError("built-in demo script " + path.toStdString() + " is empty");
    }
    return lines;
}

void CheckPicture(const QString& path, QSize size) {
    const QImage picture(path);
    if (picture.isNull()) {
        throw TResourceError("built-in picture " + path.toStdString() +
                             " is missing or cannot be decoded");
    }
    // An invalid size such as QSize() skips this test, leaving only the decoding check.
    if (size.isValid() && picture.size() != size) {
        throw TResourceError("built-in picture " + path.toStdString() + " is " +
                             std::to_string(picture.width()) + "x" +
                             std::to_string(picture.height()) + ", not " +
                             std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
}

} // namespace quarrow

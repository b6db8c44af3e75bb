// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor keeps when it is ended with unsaved changes (SIGTERM,
// SIGINT, SIGHUP: a logout, a kill, Ctrl+C in a terminal), and offers back at
// the next start: a copy of the level and the file it belongs to, one pair a
// running editor, in the user's data folder.
#pragma once

#include "level_document.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <vector>

class QSocketNotifier;

namespace editor {

/// A level kept by an editor that was ended.
struct KeptLevel {
    QString Copy;     ///< the map written then
    QString Info;     ///< the note beside it (the level's own file, first line)
    QString FilePath; ///< the file the level was opened from or saved to ("" for none)
    QDateTime When;
};

/// The folder the copies go to (the application's data folder, "recovery").
QString RecoveryFolder();
/// Writes this editor's copy of Doc; false (with Error) when it cannot.
bool KeepLevel(const leveldoc::LevelDocument& Doc, QString& Error);
/// The copies left by editors that are no longer running, newest first.
std::vector<KeptLevel> KeptLevels();
/// Removes a copy and its note.
void ForgetLevel(const KeptLevel& Level);

/// SIGTERM, SIGINT and SIGHUP as a Qt signal on the event loop (the handler
/// only writes the signal's number to a socket). One per program.
class EndSignals : public QObject {
    Q_OBJECT
public:
    /// Installs the handlers on first use.
    static EndSignals& Instance();

Q_SIGNALS:
    void Arrived(int Signal);

private:
    EndSignals();
    QSocketNotifier* Notifier_ = nullptr;
};

} // namespace editor

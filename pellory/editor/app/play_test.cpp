// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's play-test launcher: the game started on the level (F5),
// from a point (Play from Here) or along the Reach overlay's found route
// (Play the Way There), and what the window shows while it runs.
#include "main_window.h"

#include "play_start.h"
#include "reach_overlay.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

namespace editor {

QString MainWindow::GameProgram() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/pellory");
    if (QFileInfo(beside).isExecutable()) {
        return beside;
    }
    return QStandardPaths::findExecutable(QStringLiteral("pellory"));
}

bool MainWindow::PlayTest() {
    return PlayTestFrom(std::nullopt);
}

bool MainWindow::PlayTestFrom(std::optional<QPoint> Start, const QStringList& Extra) {
    if (Game_->state() != QProcess::NotRunning) {
        statusBar()->showMessage(tr("The game is already running."), 5000);
        return false;
    }
    const QString program = GameProgram();
    if (program.isEmpty()) {
        ShowMessage(tr("Play-test"), tr("The game (pellory) was found neither beside the "
                                        "editor nor on the search path."));
        return false;
    }
    // A level the game cannot play: say why instead of starting it.
    const pmap::CheckReport report = Doc_.Check();
    if (report.GameRejects()) {
        QStringList why;
        for (const pmap::Problem& p : report.Problems) {
            if (p.Rejects) {
                why << QString::fromStdString(p.Text);
            }
        }
        ShowMessage(
            tr("Play-test"),
            tr("The game cannot play this level yet:\n%1").arg(why.join(QLatin1Char('\n'))));
        return false;
    }
    // A journey level is played as the journey plays it, from a copy beside
    // which its description lies (with the start of Play from Here).
    const bool journeyLevel = Doc_.Spots() && Doc_.Spots()->Description();
    QString map = QString::fromStdString(Doc_.FilePath());
    if (map.isEmpty() || Doc_.Modified() || journeyLevel) {
        // The unsaved level goes to a scratch file; the document keeps its
        // own file and modified mark.
        PlayDir_ = std::make_unique<QTemporaryDir>();
        if (!PlayDir_->isValid()) {
            ShowMessage(tr("Play-test"),
                        tr("No temporary folder: %1").arg(PlayDir_->errorString()));
            return false;
        }
        map = PlayDir_->filePath(QStringLiteral("play-test.map"));
        try {
            Doc_.SaveCopy(map.toStdString(),
                          Start && journeyLevel
                              ? std::optional<journey::Spot>(journey::Spot{Start->x(), Start->y()})
                              : std::nullopt);
        } catch (const std::exception& e) {
            ShowMessage(tr("Play-test"), tr("The level could not be written for the game: %1")
                                             .arg(QString::fromUtf8(e.what())));
            return false;
        }
    }
    Game_->setWorkingDirectory(QFileInfo(map).absolutePath());
    Game_->setProcessChannelMode(QProcess::ForwardedChannels);
    Play_->setEnabled(false);
    statusBar()->showMessage(tr("Playing %1 (Esc ends the game)").arg(map));
    Game_->start(program, QStringList(Extra) << GameArguments(map, Start));
    return true;
}

QStringList MainWindow::GameArguments(const QString& Map, std::optional<QPoint> Start) const {
    if (Doc_.Spots() && Doc_.Spots()->Description()) {
        // The start is in the copy's description.
        return {QStringLiteral("--journey-level"), Map};
    }
    QStringList args;
    if (Start) {
        args << QStringLiteral("--start")
             << QStringLiteral("%1,%2").arg(Start->x()).arg(Start->y());
    }
    return args << Map;
}

void MainWindow::GameEnded(int ExitCode, QProcess::ExitStatus Status) {
    Play_->setEnabled(true);
    statusBar()->showMessage(Status == QProcess::NormalExit
                                 ? tr("The game ended (exit code %1).").arg(ExitCode)
                                 : tr("The game stopped abnormally."),
                             10000);
    activateWindow();
    raise();
}

QPoint MainWindow::PlayStartFor(QPoint Pointer) const {
    const auto start =
        leveldoc::StartOnFloorUnder(EncodeMapRecords(Doc_.Records()), {Pointer.x(), Pointer.y()});
    return start ? QPoint(start->Start.X, start->Start.Y) : Pointer;
}

bool MainWindow::PlayFromHere(QPoint Pointer) {
    const auto start =
        leveldoc::StartOnFloorUnder(EncodeMapRecords(Doc_.Records()), {Pointer.x(), Pointer.y()});
    const bool played = PlayTestFrom(start ? QPoint(start->Start.X, start->Start.Y) : Pointer);
    if (played && !start) {
        statusBar()->showMessage(
            tr("No floor under %1, %2 to stand on: the walker falls from there.")
                .arg(Pointer.x())
                .arg(Pointer.y()),
            10000);
    }
    return played;
}

bool MainWindow::PlayTheWayThere() {
    QString error;
    const QString keys = Reach_->WriteRouteFile(error);
    if (keys.isEmpty()) {
        ShowMessage(tr("Play the Way There"), error);
        return false;
    }
    return PlayTestFrom(std::nullopt, {QStringLiteral("--replay"), keys});
}

} // namespace editor

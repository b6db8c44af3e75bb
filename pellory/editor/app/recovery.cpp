// SPDX-License-Identifier: GPL-3.0-or-later
#include "recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace editor {

namespace {

// The handler writes to end 0 and the notifier watches end 1. They are at file scope because a
// signal handler is passed no object to find them through.
int SignalSockets[2] = {-1, -1};

void OnEndSignal(int Signal) {
    const char number = static_cast<char>(Signal);
    // Only what is safe in a handler: one write; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(SignalSockets[0], &number, 1);
}

QString CopyName(qint64 Pid) {
    return QStringLiteral("level-%1.map").arg(Pid);
}

} // namespace

QString RecoveryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recovery");
}

// The copy is named by process ID, so a second call from the same editor replaces its first pair.
// On failure Error names the path concerned.
bool KeepLevel(const leveldoc::LevelDocument& Doc, QString& Error) {
    const QString folder = RecoveryFolder();
    if (!QDir().mkpath(folder)) {
        Error = QStringLiteral("the folder %1 cannot be made").arg(folder);
        return false;
    }
    const qint64 pid = QCoreApplication::applicationPid();
    const QString copy = folder + QLatin1Char('/') + CopyName(pid);
    try {
        Doc.SaveCopy(copy.toStdString());
    } catch (const std::exception& e) {
        Error = QStringLiteral("%1: %2").arg(copy, QString::fromUtf8(e.what()));
        return false;
    }
    // The note last: a copy without its note is not offered.
    QSaveFile info(copy + QStringLiteral(".txt"));
    // QSaveFile puts the note in place only at commit, so a reader finds it whole or not at all.
    if (!info.open(QIODevice::WriteOnly) ||
        info.write(QString::fromStdString(Doc.FilePath()).toUtf8() + '\n') < 0 || !info.commit()) {
        Error = QStringLiteral("%1: %2").arg(info.fileName(), info.errorString());
        QFile::remove(copy);
        return false;
    }
    return true;
}

std::vector<KeptLevel> KeptLevels() {
    std::vector<KeptLevel> out;
    const QDir folder(RecoveryFolder());
    // Only the few newest are looked at: the folder is the user's too.
    const QFileInfoList notes =
        folder.entryInfoList({QStringLiteral("level-*.map.txt")}, QDir::Files, QDir::Time);
    // QDir::Time sorts newest first, so the cut drops the oldest notes.
    for (const QFileInfo& note : notes.mid(0, 16)) {
        bool ok = false;
        const QString name = note.completeBaseName(); // level-PID.map
        // Drops the 6 characters of "level-" and the 4 of ".map": "level-4711.map" has 14, so
        // mid(6, 4) gives 4711.
        const qint64 pid = name.mid(6, name.size() - 10).toLongLong(&ok);
        // Building the name again turns away numbers written another way: "level-007.map" parses
        // as 7, which gives "level-7.map".
        if (!ok || name != CopyName(pid)) {
            continue;
        }
        // Another editor still running keeps its own.
        if (pid != QCoreApplication::applicationPid() && ::kill(static_cast<pid_t>(pid), 0) == 0) {
            // Signal 0 delivers nothing; a return of 0 means the process exists. This editor's own
            // ID is exempt, or a copy left under a reused number would be passed over.
            continue;
        }
        const QString copy = folder.filePath(name);
        if (!QFileInfo(copy).isFile() || note.size() > 65536) {
            continue;
        }
        QFile f(note.filePath());
        if (!f.open(QIODevice::ReadOnly)) {
            continue;
        }
        // A level without a file has an empty first line, which gives an empty path here.
        const QString path = QString::fromUtf8(f.readLine(65536)).trimmed();
        out.push_back({copy, note.filePath(), path, note.lastModified()});
    }
    return out;
}

void ForgetLevel(const KeptLevel& Level) {
    // The copy goes first: a note left alone is skipped by KeptLevels.
    QFile::remove(Level.Copy);
    QFile::remove(Level.Info);
}

EndSignals& EndSignals::Instance() {
    // Not deleted, since the handlers stay installed and need the notifier until the program ends.
    static EndSignals* instance = new EndSignals;
    return *instance;
}

EndSignals::EndSignals() {
    // Without sockets no handler is installed, so the signals keep their earlier action. The
    // handlers come last for the same reason: they need somewhere to write.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0) {
        return;
    }
    Notifier_ = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
    connect(Notifier_, &QSocketNotifier::activated, this, [this] {
        char number = 0;
        // Takes one signal per activation; bytes still waiting activate the notifier again.
        if (::read(SignalSockets[1], &number, 1) == 1) {
            Q_EMIT Arrived(number);
        }
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(s, &action, nullptr);
    }
}

} // namespace editor

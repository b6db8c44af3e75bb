// SPDX-License-Identifier: GPL-3.0-or-later
#include "recent_files.h"

#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace editor {

namespace {
// Keeps a menu in step with a list of paths stored in QSettings, newest first. Add rewrites the
// stored list and rebuilds the menu from it; picking an entry emits Chosen with the full path.
const QString Key = QStringLiteral("recentFiles");
} // namespace

RecentFiles::RecentFiles(QMenu* Menu, QObject* Parent) : QObject(Parent), Menu_(Menu) {
    Fill();
}

QStringList RecentFiles::Read() {
    QSettings settings;
    const QStringList stored = settings.value(Key).toStringList();
    const QStringList files = stored.mid(0, Most);
    if (stored.size() > Most) {
        settings.setValue(Key, files);
    }
    return files;
}

void RecentFiles::Add(const QString& Path) {
    QStringList files = Read();
    // A path already listed moves to the front instead of appearing twice.
    files.removeAll(Path);
    files.prepend(Path);
    // A full list is one too long after the prepend, so its oldest path goes.
    while (files.size() > Most) {
        files.removeLast();
    }
    QSettings().setValue(Key, files);
    Fill();
}

void RecentFiles::Fill() {
    Menu_->clear();
    const QStringList files = Read();
    for (const QString& f : files) {
        Menu_->addAction(QFileInfo(f).fileName() + QStringLiteral("  (") + f + QStringLiteral(")"),
                         this, [this, f] { Q_EMIT Chosen(f); });
    }
    Menu_->setEnabled(!files.isEmpty());
}

} // namespace editor

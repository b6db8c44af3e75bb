// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open Recent: the last maps opened or saved, kept in the settings
// (key "recentFiles"), newest first, and the menu that lists them.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

namespace editor {

class RecentFiles : public QObject {
    Q_OBJECT
public:
    /// The most the menu lists, and the settings keep.
    static constexpr int Most = 8;

    /// Fills Menu from the settings now and after every Add.
    RecentFiles(QMenu* Menu, QObject* Parent);

    /// The files the settings hold, at most Most of them. The settings file
    /// is the user's to edit: a longer list is cut there for the next start.
    static QStringList Read();
    /// Puts Path first (once).
    void Add(const QString& Path);

Q_SIGNALS:
    /// A file of the menu was chosen.
    void Chosen(const QString& Path);

private:
    void Fill();
    QMenu* Menu_;
};

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
// The Problems panel: the map check, what the Reach overlay did not reach
// and the journey's problems, each entry a typed record (its line, its fix)
// shown by a list view.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace editor {

struct ProblemEntry {
    enum class Kind {
        Check,     ///< the map check (may have a fix)
        Unreached, ///< a floor the Reach overlay's search did not reach
        Journey,   ///< the journey's description or its finishing check
        None,      ///< the one "no problems" line, not selectable
    };
    Kind What = Kind::Check;
    QString Text;
    QString ToolTip;
    /// The line the problem is on, or -1.
    int32_t Line = -1;
    /// The fix: the line to exchange Line with, or -1 for none.
    int32_t SwapWith = -1;
};

class ProblemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    void Set(std::vector<ProblemEntry> Entries);
    const std::vector<ProblemEntry>& Entries() const { return Entries_; }
    /// The entry in Row, or null.
    const ProblemEntry* Entry(int Row) const;
    void SetToolTip(int Row, const QString& Text);

private:
    std::vector<ProblemEntry> Entries_;
};

class ProblemsPanel : public QListView {
    Q_OBJECT
public:
    explicit ProblemsPanel(QWidget* Parent = nullptr);

    ProblemsModel& Model() { return Model_; }
    const ProblemsModel& Model() const { return Model_; }
    int Count() const { return Model_.rowCount(); }
    QString Text(int Row) const;
    /// Every entry's text, in order.
    QStringList Texts() const;
    QString ToolTip(int Row) const;
    /// Where Row is drawn, in the viewport.
    QRect RowRect(int Row) const;
    /// The current entry's row, or -1.
    int CurrentRow() const;

Q_SIGNALS:
    /// An entry was clicked or activated.
    void EntryActivated(const editor::ProblemEntry& Entry);

private:
    ProblemsModel Model_;
};

} // namespace editor

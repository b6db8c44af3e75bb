// SPDX-License-Identifier: GPL-3.0-or-later
#include "problems_panel.h"

namespace editor {

int ProblemsModel::rowCount(const QModelIndex& Parent) const {
    // The list is flat: only the invisible root has rows, so an entry reports no children.
    return Parent.isValid() ? 0 : static_cast<int>(Entries_.size());
}

QVariant ProblemsModel::data(const QModelIndex& Index, int Role) const {
    const ProblemEntry* e = Entry(Index.row());
    if (!Index.isValid() || !e) {
        return {};
    }
    if (Role == Qt::DisplayRole) {
        return e->Text;
    }
    if (Role == Qt::ToolTipRole && !e->ToolTip.isEmpty()) {
        return e->ToolTip;
    }
    return {};
}

Qt::ItemFlags ProblemsModel::flags(const QModelIndex& Index) const {
    const ProblemEntry* e = Entry(Index.row());
    // The "no problems" entry gets no flags, so it cannot be selected, though data() still gives
    // its text.
    if (!Index.isValid() || !e || e->What == ProblemEntry::Kind::None) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// The reset makes views drop their current row and selection, and pointers got earlier from
// Entry() no longer hold.
void ProblemsModel::Set(std::vector<ProblemEntry> Entries) {
    beginResetModel();
    Entries_ = std::move(Entries);
    endResetModel();
}

const ProblemEntry* ProblemsModel::Entry(int Row) const {
    // The sign is tested before the cast, which would turn -1 into a huge index. With three
    // entries, rows 0 to 2 pass.
    if (Row < 0 || static_cast<std::size_t>(Row) >= Entries_.size()) {
        return nullptr;
    }
    return &Entries_[static_cast<std::size_t>(Row)];
}

void ProblemsModel::SetToolTip(int Row, const QString& Text) {
    if (!Entry(Row)) {
        return;
    }
    // Changing the entry in place and announcing just this role keeps the selection, which Set()
    // would lose.
    Entries_[static_cast<std::size_t>(Row)].ToolTip = Text;
    const QModelIndex at = index(Row);
    Q_EMIT dataChanged(at, at, {Qt::ToolTipRole});
}

// Model_ is a member as well as a child: it is destroyed first and leaves the child list, so it is
// not deleted twice.
ProblemsPanel::ProblemsPanel(QWidget* Parent) : QListView(Parent), Model_(this) {
    setModel(&Model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click leads to the line as activating does.
    const auto activate = [this](const QModelIndex& Index) {
        if (const ProblemEntry* e = Model_.Entry(Index.row())) {
            Q_EMIT EntryActivated(*e);
        }
    };
    connect(this, &QAbstractItemView::activated, this, activate);
    // A double click raises both signals, so receivers must accept repeated EntryActivated for one
    // entry.
    connect(this, &QAbstractItemView::clicked, this, activate);
}

QString ProblemsPanel::Text(int Row) const {
    const ProblemEntry* e = Model_.Entry(Row);
    return e ? e->Text : QString();
}

QStringList ProblemsPanel::Texts() const {
    QStringList out;
    for (const ProblemEntry& e : Model_.Entries()) {
        out << e.Text;
    }
    return out;
}

QString ProblemsPanel::ToolTip(int Row) const {
    const ProblemEntry* e = Model_.Entry(Row);
    return e ? e->ToolTip : QString();
}

QRect ProblemsPanel::RowRect(int Row) const {
    // A row out of range gives an invalid index and so an empty rectangle.
    return visualRect(Model_.index(Row));
}

int ProblemsPanel::CurrentRow() const {
    const QModelIndex at = currentIndex();
    return at.isValid() ? at.row() : -1;
}

} // namespace editor

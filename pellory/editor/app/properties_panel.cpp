// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's Properties panel: the seven stored fields of the
// selected line, what kind of line it is, and an edit of one field.
#include "main_window.h"

#include "journey_tools.h"
#include "level_view.h"

#include <QAction>
#include <QDockWidget>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

#include <limits>
#include <set>

namespace editor {

namespace {

const char* const FieldNames[7] = {"X1", "Y1", "X2", "Y2", "TileX", "TileY", "TileIndex"};

int32_t& FieldOf(leveldoc::Record& R, int Index) {
    int32_t* fields[7] = {&R.X1, &R.Y1, &R.X2, &R.Y2, &R.TileX, &R.TileY, &R.TileIndex};
    return *fields[Index];
}

} // namespace

QDockWidget* MainWindow::BuildProperties() {
    // Properties: the seven stored fields of the selected line.
    auto* props = new QWidget(this);
    auto* form = new QFormLayout(props);
    Kind_ = new QLabel(tr("No line selected"), props);
    Kind_->setWordWrap(true);
    form->addRow(Kind_);
    for (int i = 0; i < 7; ++i) {
        auto* box = new QSpinBox(props);
        box->setObjectName(QString::fromLatin1(FieldNames[i]));
        box->setRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        // One edit when the value is done (Enter, focus out, a step), not a
        // history entry for every digit typed.
        box->setKeyboardTracking(false);
        Fields_[static_cast<std::size_t>(i)] = box;
        form->addRow(QString::fromLatin1(FieldNames[i]), box);
        connect(box, &QSpinBox::valueChanged, this, [this, i](int v) { FieldEdited(i, v); });
        KeepToolKeys(box);
    }
    auto* propsDock = new QDockWidget(tr("Properties"), this);
    propsDock->setObjectName(QStringLiteral("propertiesDock"));
    propsDock->setWidget(props);
    addDockWidget(Qt::RightDockWidgetArea, propsDock);
    return propsDock;
}

void MainWindow::RefreshProperties() {
    const int32_t line = Doc_.Current();
    Filling_ = true;
    for (QSpinBox* box : Fields_) {
        box->setEnabled(line >= 0);
    }
    for (QAction* a : SelectionActions_) {
        a->setEnabled(!Doc_.Selection().empty());
    }
    // Delete takes a picked spot of the journey too.
    Delete_->setEnabled(!Doc_.Selection().empty() || Journey_->Selected().has_value());
    // The palette marks the selection's tile, when they share one.
    std::set<int32_t> tiles;
    for (const int32_t p : Doc_.Selection()) {
        tiles.insert(Doc_.Records()[static_cast<std::size_t>(p)].TileIndex);
    }
    Palette_->clearSelection();
    Palette_->setCurrentItem(nullptr);
    if (tiles.size() == 1 && *tiles.begin() >= 0 && *tiles.begin() < Palette_->count()) {
        Palette_->setCurrentRow(*tiles.begin());
    }
    if (line < 0) {
        // No value shown that belongs to no line.
        for (QSpinBox* box : Fields_) {
            box->clear();
        }
        Kind_->setText(Doc_.Selection().empty()
                           ? tr("No line selected")
                           : tr("%1 lines selected").arg(Doc_.Selection().size()));
        Filling_ = false;
        return;
    }
    leveldoc::Record r = Doc_.Records()[static_cast<std::size_t>(line)];
    for (int i = 0; i < 7; ++i) {
        Fields_[static_cast<std::size_t>(i)]->setValue(FieldOf(r, i));
        // setValue leaves a cleared box's text empty when the value is the same.
        Fields_[static_cast<std::size_t>(i)]->setValue(FieldOf(r, i));
    }
    const CLine& L = Doc_.Line(line);
    QString kind = L.IsWall ? tr("wall") : IsPoint(L) ? tr("point") : tr("floor");
    if (leveldoc::IsFiller(r)) {
        Kind_->setText(tr("Line %1: filler, a point and its tile out of the game's view that keeps "
                          "the lift and the elevator at lines %2 and %3 (put there when lines "
                          "before them were deleted). It draws nothing; a new line can take its "
                          "place.")
                           .arg(line)
                           .arg(leveldoc::PlatformLine(leveldoc::Platform::Lift))
                           .arg(leveldoc::PlatformLine(leveldoc::Platform::Elevator)));
        Filling_ = false;
        return;
    }
    QString text = tr("Line %1: %2").arg(line).arg(kind);
    if (const auto pf = Doc_.PlatformAt(line)) {
        text += tr(", the %1").arg(QString::fromLatin1(leveldoc::PlatformName(*pf)));
    }
    if (L.LeftJoinWall >= 0) {
        text += tr("; joins wall %1").arg(L.LeftJoinWall);
    }
    if (L.LeftPassWall >= 0) {
        text += tr("; passes wall %1").arg(L.LeftPassWall);
    }
    Kind_->setText(text);
    Filling_ = false;
}

void MainWindow::FieldEdited(int Index, int Value) {
    const int32_t line = Doc_.Current();
    if (Filling_ || line < 0) {
        return;
    }
    leveldoc::Record r = Doc_.Records()[static_cast<std::size_t>(line)];
    FieldOf(r, Index) = Value;
    // Steps of one field one after the other are one undo entry.
    Report(Doc_.SetRecord(
        line, r, "Set " + std::string(FieldNames[Index]) + " of line " + std::to_string(line),
        true));
}

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
// The level editor's main window: the level view, its tools, the property
// panel, the tile palette and the problems list, the file commands and the
// one undo history (the document's, surfaced as actions).
#pragma once

#include "journey_tools.h"
#include "level_document.h"
#include "level_view.h"
#include "reach_overlay.h"
#include "tile_art.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QListWidget;
class QMenu;
class QSpinBox;
class QToolBar;

namespace editor {

class ProblemsPanel;
class RecentFiles;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* Parent = nullptr);
    ~MainWindow() override;

    /// Opens a map, asking first about unsaved changes. A map that fails
    /// shows the game's error and leaves the current level as it was.
    bool OpenFile(const QString& Path);
    /// Saves to Path; a failure says why and keeps everything.
    bool SaveTo(const QString& Path);
    /// Save to the current file, or ask for one.
    bool Save();
    bool SaveAs();
    /// Starts the game on the level (a temporary copy when it has unsaved
    /// changes or no file). False when it cannot start.
    bool PlayTest();
    /// The same with the walker put at a level point (`pellory --start X,Y`),
    /// and Extra arguments for the game before the map.
    bool PlayTestFrom(std::optional<QPoint> Start, const QStringList& Extra = {});
    /// Play from Here: the game with the walker standing on the floor under
    /// the pointer (leveldoc::StartOnFloorUnder, the engine's own rule), or
    /// falling from the pointer when no floor is under it.
    bool PlayFromHere(QPoint Pointer);
    /// The start point Play from Here gives the game for the pointer there.
    QPoint PlayStartFor(QPoint Pointer) const;
    /// Plays the way the Reach overlay found to the selected floor in the
    /// game (`pellory --replay FILE MAP`); the player steers on arrival.
    bool PlayTheWayThere();
    /// The program play-testing uses: `pellory` beside this program, else on
    /// the search path; empty when there is none.
    static QString GameProgram();

    leveldoc::LevelDocument& Document() { return Doc_; }
    LevelView* View() const { return View_; }
    QListWidget* Palette() const { return Palette_; }
    ProblemsPanel* Problems() const { return Problems_; }
    /// The property fields X1, Y1, X2, Y2, TileX, TileY, TileIndex.
    QSpinBox* Field(int Index) const { return Fields_[static_cast<std::size_t>(Index)]; }
    QAction* UndoAction() const { return Undo_; }
    QAction* RedoAction() const { return Redo_; }
    QAction* PlayAction() const { return Play_; }
    QMenu* RecentMenu() const { return Recent_; }
    QProcess* Game() const { return Game_; }
    ReachOverlay* Reach() const { return Reach_; }
    QAction* ReachAction() const { return ReachToggle_; }
    QAction* PlayWayAction() const { return PlayWay_; }
    JourneyTools* Journey() const { return Journey_; }
    /// The journey's tools: start, exit, fruit, checkpoint.
    QAction* SpotTool(leveldoc::SpotKind K) const {
        return SpotTools_[static_cast<std::size_t>(K)];
    }
    /// The arguments the game is started with for the level in Map (its
    /// description beside it), as Play-test gives them.
    QStringList GameArguments(const QString& Map, std::optional<QPoint> Start) const;

    /// Seams for the tests: how an error or a refusal is shown, and how the
    /// unsaved-changes question is asked.
    std::function<void(const QString& Title, const QString& Text)> ShowMessage;
    std::function<QMessageBox::StandardButton(const QString& Text)> AskToSave;
    /// The file dialog: a map to open, or to save to (Save); "" for none.
    std::function<QString(bool Save, const QString& Start)> ChooseFile;
    /// A yes / no question (saving over a file that was not a whole map).
    std::function<bool(const QString& Title, const QString& Text)> Confirm;

    /// Offers back the level an editor kept when it was ended with unsaved
    /// changes (one question a kept level, newest first); true when one was
    /// taken back. Each kept level is offered once.
    bool OfferKeptLevels();
    /// Ends the program after SIGTERM, SIGINT or SIGHUP, keeping a copy of
    /// unsaved changes for the next start.
    void EndBySignal(int Signal);
    /// How the program ends after a signal (tests replace it).
    std::function<void(int ExitCode)> Quit;

    /// Applies the fix of a problem in the Problems list, if it has one.
    bool ApplyFix(int Row);
    /// Edit commands on the selection.
    void CopySelection();
    void CutSelection();
    void Paste();
    void DuplicateSelection();
    QAction* GroundTool() const { return GroundTool_; }
    QAction* WallTool() const { return WallTool_; }
    QSpinBox* EarthDepthBox() const { return Earth_; }

protected:
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildActions();
    /// The tool keys work while Box has the focus; Enter gives it back.
    void KeepToolKeys(QSpinBox* Box);
    void BuildDocks();
    /// The Properties dock (properties_panel.cpp).
    QDockWidget* BuildProperties();
    void NewLevel();
    void OpenDialog();
    bool OpenPath(const QString& Path);
    QString DescribeFileError(const QString& Path, const std::exception& E, bool Writing) const;
    bool MaybeSave();
    void Refresh();
    void RefreshTitle();
    void RefreshProperties();
    /// The explanation of the pointed or selected unreached floor: in the
    /// status bar and on its Problems entry.
    void ShowReachWhy();
    void RefreshProblems();
    /// 1100 x 760 in the middle of the window's screen.
    QRect DefaultGeometry() const;
    /// The restored geometry can be worked in and is on a screen.
    bool GeometryUsable() const;
    void Report(const leveldoc::EditResult& Result);
    void FieldEdited(int Index, int Value);
    void TileChosen(int Index);
    void DeleteSelection();
    void MoveSelection(int Delta);
    void MakePlatform(leveldoc::Platform P);
    void GameEnded(int ExitCode, QProcess::ExitStatus Status);
    void BuildReach();
    void BuildJourney(QMenu* Tools, QActionGroup* Group);

    leveldoc::LevelDocument Doc_;
    TileArt Art_;
    LevelView* View_ = nullptr;
    QListWidget* Palette_ = nullptr;
    ProblemsPanel* Problems_ = nullptr;
    QLabel* Kind_ = nullptr;
    QLabel* Counts_ = nullptr;
    QLabel* Pointer_ = nullptr;
    std::array<QSpinBox*, 7> Fields_{};
    bool Filling_ = false;
    QAction* Undo_ = nullptr;
    QAction* Redo_ = nullptr;
    QAction* Play_ = nullptr;
    QMenu* Recent_ = nullptr;
    RecentFiles* RecentFiles_ = nullptr;
    QMenu* ViewMenu_ = nullptr;
    QProcess* Game_ = nullptr;
    std::unique_ptr<QTemporaryDir> PlayDir_;
    QList<QAction*> SelectionActions_;
    ReachOverlay* Reach_ = nullptr;
    JourneyTools* Journey_ = nullptr;
    QAction* Delete_ = nullptr;
    std::array<QAction*, 4> SpotTools_{};
    QAction* ReachToggle_ = nullptr;
    QLabel* ReachProgress_ = nullptr;
    QAction* PlayWay_ = nullptr;
    QPoint LastPointer_;
    QAction* GroundTool_ = nullptr;
    QAction* WallTool_ = nullptr;
    QSpinBox* Earth_ = nullptr;
    std::vector<leveldoc::Record> Clipboard_;
    int Pastes_ = 0;
    // The file opened was not a Pellory level: it is open read-only, Save
    // asks for another file and saving over it asks first.
    QString ReadOnlyFile_;
    // Ending by a signal: the window closes without asking.
    bool Ending_ = false;
};

} // namespace editor

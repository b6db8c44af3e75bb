// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window.h"

#include "game_constants.h"
#include "play_start.h"
#include "problems_panel.h"
#include "recent_files.h"
#include "recovery.h"
#include "shipped_level.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace editor {

// Wires one level document to the view, panels and menus of the editor's main window. Menu
// actions, dock clicks and tool keys become calls on Doc_, and its Changed callback runs Refresh,
// which brings the view, title, action texts and problem list up to date. The reach search reports
// later through signals and rebuilds the problem list when it is done. New, open and close first
// pass MaybeSave, so unsaved work is asked about before it is dropped. The constructor depends on
// its order: tools and overlay, then actions and docks, then Changed, then the reach parts, and
// last the saved window state.
MainWindow::MainWindow(QWidget* Parent) : QMainWindow(Parent) {
    // The dialogs are held as callables and the rest of the class calls these, so assigning
    // another function replaces a dialog without touching the code that asks.
    ShowMessage = [this](const QString& Title, const QString& Text) {
        QMessageBox::warning(this, Title, Text);
    };
    // A cancelled dialog gives an empty string. OpenDialog and SaveAs test for that before they go
    // on.
    ChooseFile = [this](bool Save, const QString& Start) {
        return Save ? QFileDialog::getSaveFileName(this, tr("Save Level"), Start,
                                                   tr("Maps (*.map);;All files (*)"))
                    : QFileDialog::getOpenFileName(this, tr("Open Level"), Start,
                                                   tr("Maps (*.map);;All files (*)"));
    };
    // No is the default button, and closing the dialog also counts as no, since nothing but Yes
    // compares equal. Questions put through here should therefore be worded so that yes is the
    // answer with consequences.
    Confirm = [this](const QString& Title, const QString& Text) {
        return QMessageBox::question(this, Title, Text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    // Gives back the button itself rather than a bool, because Discard and Cancel must stay apart:
    // the first lets the caller go on, the second stops it.
    AskToSave = [this](const QString& Text) {
        return QMessageBox::question(this, tr("Unsaved changes"), Text,
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                     QMessageBox::Save);
    };

    View_ = new LevelView(Doc_, Art_, this);
    setCentralWidget(View_);
    Game_ = new QProcess(this);
    connect(Game_, &QProcess::finished, this, &MainWindow::GameEnded);
    // When a process fails to start, QProcess does not emit finished, so GameEnded does not run
    // and the Play-test action has to be enabled again here. A crash of the running game is
    // followed by finished and needs nothing in this handler.
    connect(Game_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError E) {
        if (E == QProcess::FailedToStart) {
            Play_->setEnabled(true);
            ShowMessage(tr("Play-test"),
                        tr("The game could not be started: %1").arg(Game_->errorString()));
        }
    });

    // Also replaceable. EndBySignal calls it last, with the exit code for the process.
    Quit = [](int Code) { QCoreApplication::exit(Code); };
    connect(&EndSignals::Instance(), &EndSignals::Arrived, this, &MainWindow::EndBySignal);

    Reach_ = new ReachOverlay(Doc_, this);
    // The journey tools keep working on the document, the view and the overlay handed in here, so
    // those three are made first.
    Journey_ = new JourneyTools(Doc_, *View_, *Reach_, this);
    connect(Journey_, &JourneyTools::Picked, this, &MainWindow::RefreshProperties);
    connect(Journey_, &JourneyTools::Refused, this,
            [this](const QString& M) { ShowMessage(tr("Not possible"), M); });
    // Menus appear in the order they are added, so the Panels menu from BuildDocks comes after
    // File, Edit, Tools and View. BuildReach later extends the View menu made here and would have
    // no menu to add to if it ran earlier.
    BuildActions();
    BuildDocks();
    Counts_ = new QLabel(this);
    Pointer_ = new QLabel(this);
    statusBar()->addPermanentWidget(Pointer_);
    statusBar()->addPermanentWidget(Counts_);

    // Set only now because Refresh writes to the undo actions, the counts label and the problems
    // panel without testing them for null. A widget that Refresh uses must be created above this
    // line.
    Doc_.Changed = [this] { Refresh(); };
    // Connected before RefreshProperties below. Qt runs slots in the order they were connected, so
    // the spot is already let go when the properties are read. An empty selection leaves the spot
    // selected, otherwise picking a spot and clearing the lines would undo each other.
    connect(View_, &LevelView::SelectionChanged, this, [this] {
        if (!Doc_.Selection().empty() && Journey_->Selected()) {
            Journey_->Select(std::nullopt); // lines picked: the spot is let go
        }
    });
    connect(View_, &LevelView::SelectionChanged, this, &MainWindow::RefreshProperties);
    connect(View_, &LevelView::EditRefused, this,
            [this](const QString& M) { ShowMessage(tr("Not possible"), M); });
    connect(View_, &LevelView::EditNote, this,
            [this](const QString& M) { statusBar()->showMessage(M, 10000); });
    auto* zoom = new QLabel(tr("100 %"), this);
    statusBar()->addPermanentWidget(zoom);
    // The zoom is a factor, shown as a rounded percentage: 1.5 becomes "150 %".
    connect(View_, &LevelView::ZoomChanged, zoom,
            [zoom](double Z) { zoom->setText(QStringLiteral("%1 %").arg(qRound(Z * 100))); });
    connect(Reach_, &ReachOverlay::Explained, this, &MainWindow::ShowReachWhy);
    connect(View_, &LevelView::PointerMoved, this, [this](QPoint P) {
        Pointer_->setText(QStringLiteral("%1, %2").arg(P.x()).arg(P.y()));
    });

    BuildReach();

    // The window and the docks where the maker left them, unless what the
    // settings hold is no geometry or one that would put the window off
    // every screen or shrink it past use: then the default.
    const QSettings settings;
    // GeometryUsable reads the window's present size and place, so it has to come after
    // restoreGeometry; the || keeps that order. At a first start the settings hold nothing,
    // restoreGeometry returns false and the default applies.
    if (!restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray()) ||
        !GeometryUsable()) {
        setGeometry(DefaultGeometry());
    }
    // Qt finds toolbars and docks by their object names, so this comes after they are built.
    // Renaming one of those objects makes Qt lose its saved place.
    restoreState(settings.value(QStringLiteral("window/state")).toByteArray());
    Doc_.New();
    View_->CenterOn(pellory::StartX, pellory::StartY);
    // Again once the window has its size: the view's middle moves with it.
    QTimer::singleShot(0, this, [this] {
        // The timer fires when the event loop runs, and by then a level may have been opened or an
        // edit made. In that case the view stays where that left it.
        if (!Doc_.CanUndo() && Doc_.FilePath().empty()) {
            View_->CenterOn(pellory::StartX, pellory::StartY);
        }
    });
}

// Centres a window of 1100 by 760 on the free area of its screen. On a free area of 1024 by 600
// the centred frame would begin about 80 pixels above the screen and 38 left of it. The two max
// calls pull it back to the corner, so the overhang is at the right and the bottom. The size is
// not reduced. With no screen the rectangle stays at 0, 0.
QRect MainWindow::DefaultGeometry() const {
    QRect r(0, 0, 1100, 760);
    if (const QScreen* s = screen()) {
        r.moveCenter(s->availableGeometry().center());
        r.moveTop(std::max(r.top(), s->availableGeometry().top()));
        r.moveLeft(std::max(r.left(), s->availableGeometry().left()));
    }
    return r;
}

bool MainWindow::GeometryUsable() const {
    // Big enough to work in, and its top (the title bar) on some screen.
    if (width() < 480 || height() < 360) {
        return false;
    }
    // A window partly off the screen is accepted as long as one screen shows at least 100 by 16
    // pixels of this strip. A window 1100 wide at x = -1000 still shows 100 and passes, at x =
    // -1010 it shows 90 and fails. Parts seen on two screens are not added up.
    const QRect top(geometry().topLeft(), QSize(width(), 48));
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect seen = s->availableGeometry().intersected(top);
        if (seen.width() >= 100 && seen.height() >= 16) {
            return true;
        }
    }
    return false;
}

// For a number field that sits beside the level view: letters typed in it reach the tool shortcuts
// through eventFilter, and Enter returns the focus to the view.
void MainWindow::KeepToolKeys(QSpinBox* Box) {
    Box->installEventFilter(this);
    // Enter ends the typing: the keys go back to the level.
    connect(Box, &QAbstractSpinBox::editingFinished, this, [this, Box] {
        // editingFinished also comes when the field loses the focus. Without this test, clicking
        // from the field into another widget would send the focus on to the view instead.
        if (Box->hasFocus()) {
            View_->setFocus(Qt::OtherFocusReason);
        }
    });
}

bool MainWindow::eventFilter(QObject* Watched, QEvent* Event) {
    // A number field takes digits, signs and editing keys; a letter without
    // a modifier is a tool's key (S, D, G, W), which the field would
    // otherwise swallow as text it then refuses.
    if (Event->type() == QEvent::ShortcutOverride && qobject_cast<QSpinBox*>(Watched)) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // The keypad flag is masked out before the test, as it is no real modifier. Ctrl+S or
        // Shift+S does not match and goes on to the box in the usual way.
        if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            return true; // not taken: the shortcut runs
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

MainWindow::~MainWindow() {
    // Cleared first, so that a change reported while the members are torn down cannot call Refresh
    // on a window that is half gone.
    Doc_.Changed = nullptr;
    // Game_ is a child object, deleted by a base class destructor after this window's own members
    // are gone. Ending the process here lets its finished signal reach GameEnded while those
    // members still exist. The wait is limited to three seconds.
    if (Game_->state() != QProcess::NotRunning) {
        Game_->kill();
        Game_->waitForFinished(3000);
    }
}

// ---------------------------------------------------------------------------
// Actions, menus, docks

void MainWindow::BuildActions() {
    // An action put on both a menu and a toolbar is one QAction, so its enabled state, check mark
    // and shortcut need setting just once.
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QToolBar* bar = addToolBar(tr("Main"));
    bar->setObjectName(QStringLiteral("mainToolBar"));

    QAction* a = file->addAction(tr("&New"), this, &MainWindow::NewLevel);
    a->setShortcut(QKeySequence::New);
    a = file->addAction(tr("&Open..."), this, &MainWindow::OpenDialog);
    a->setShortcut(QKeySequence::Open);
    bar->addAction(a);
    Recent_ = file->addMenu(tr("Open &Recent"));
    // The level that comes with the game, found where the game finds it.
    a = file->addAction(tr("Open S&hipped Level"), this, [this] {
        // The search and the list in the message start from the same program directory, so the
        // message names the places that belong to this search. A level that is found goes through
        // OpenFile and so asks about unsaved changes first.
        if (const auto level = pellory::FindShippedLevel(pellory::ProgramDirectory())) {
            OpenFile(QString::fromStdString(level->string()));
            return;
        }
        QStringList places;
        for (const auto& place : pellory::ShippedLevelPlaces(pellory::ProgramDirectory())) {
            places << QString::fromStdString(place.string());
        }
        ShowMessage(tr("Open Shipped Level"),
                    tr("The level that comes with the game is not installed; it was looked "
                       "for in:\n%1")
                        .arg(places.join(QLatin1Char('\n'))));
    });
    a->setObjectName(QStringLiteral("openShippedLevel"));
    RecentFiles_ = new RecentFiles(Recent_, this);
    connect(RecentFiles_, &RecentFiles::Chosen, this, [this](const QString& F) { OpenFile(F); });
    a = file->addAction(tr("&Save"), this, &MainWindow::Save);
    a->setShortcut(QKeySequence::Save);
    bar->addAction(a);
    a = file->addAction(tr("Save &As..."), this, &MainWindow::SaveAs);
    // Not every platform's key list has Save As: Ctrl+Shift+S always.
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    file->addSeparator();
    // Kept as a member because the handler for a failed start has to enable it again.
    Play_ = file->addAction(tr("&Play-test"), this, &MainWindow::PlayTest);
    Play_->setShortcut(Qt::Key_F5);
    bar->addAction(Play_);
    file->addSeparator();
    // Goes through close, so closeEvent asks about unsaved changes and stores the window's place
    // as it does for the title bar button.
    a = file->addAction(tr("&Quit"), this, &QWidget::close);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    // Its text and enabled state, like those of Redo below, are set by Refresh after a change of
    // the document.
    Undo_ = edit->addAction(tr("&Undo"), this, [this] { Doc_.Undo(); });
    Undo_->setShortcut(QKeySequence::Undo);
    Redo_ = edit->addAction(tr("&Redo"), this, [this] { Doc_.Redo(); });
    Redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    bar->addSeparator();
    bar->addAction(Undo_);
    bar->addAction(Redo_);
    edit->addSeparator();
    a = edit->addAction(tr("&Delete"), this, &MainWindow::DeleteSelection);
    a->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    // SelectionActions_ gathers the commands that work on selected lines. Paste and Select All
    // stay out, as they have work to do without a selection.
    SelectionActions_ << a;
    // Delete also removes a selected journey spot, so unlike the others in the list it can have
    // work to do while no line is selected.
    Delete_ = a;
    a = edit->addAction(tr("Cu&t"), this, &MainWindow::CutSelection);
    a->setShortcut(QKeySequence::Cut);
    SelectionActions_ << a;
    a = edit->addAction(tr("&Copy"), this, &MainWindow::CopySelection);
    a->setShortcut(QKeySequence::Copy);
    SelectionActions_ << a;
    a = edit->addAction(tr("&Paste"), this, &MainWindow::Paste);
    a->setShortcut(QKeySequence::Paste);
    a = edit->addAction(tr("D&uplicate"), this, &MainWindow::DuplicateSelection);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    SelectionActions_ << a;
    a = edit->addAction(tr("Select &All"), this, [this] {
        std::set<int32_t> all;
        for (int32_t i = 0; i < Doc_.Count(); ++i) {
            // Filler records hold a position in the list and are no lines to edit, so Select All
            // passes over them. The set holds positions in Records(), which therefore may have
            // gaps.
            if (!leveldoc::IsFiller(Doc_.Records()[static_cast<std::size_t>(i)])) {
                all.insert(i);
            }
        }
        View_->SetSelection(std::move(all));
    });
    a->setShortcut(QKeySequence::SelectAll);
    edit->addSeparator();
    a = edit->addAction(tr("&Raise Line (earlier)"), this, [this] { MoveSelection(-1); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    SelectionActions_ << a;
    a = edit->addAction(tr("&Lower Line (later)"), this, [this] { MoveSelection(+1); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    SelectionActions_ << a;
    a = edit->addAction(tr("Make the L&ift"), this,
                        [this] { MakePlatform(leveldoc::Platform::Lift); });
    SelectionActions_ << a;
    a = edit->addAction(tr("Make the &Elevator"), this,
                        [this] { MakePlatform(leveldoc::Platform::Elevator); });
    SelectionActions_ << a;

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    auto* toolGroup = new QActionGroup(this);
    QAction* select = tools->addAction(tr("&Select and Move"));
    select->setShortcut(Qt::Key_S);
    QAction* draw = tools->addAction(tr("&Draw Line"));
    draw->setShortcut(Qt::Key_D);
    GroundTool_ = tools->addAction(tr("&Ground (tile-wide floors with their tiles)"));
    GroundTool_->setShortcut(Qt::Key_G);
    WallTool_ = tools->addAction(tr("&Wall (with its blocks)"));
    WallTool_->setShortcut(Qt::Key_W);
    // An action group is exclusive by default, so checking one tool unchecks the one before.
    // BuildJourney adds the spot tools to the same group, which makes line tools and spot tools
    // exclude each other as well.
    for (QAction* t : {select, draw, GroundTool_, WallTool_}) {
        t->setCheckable(true);
        toolGroup->addAction(t);
    }
    select->setChecked(true);
    // A line tool chosen ends a journey tool.
    connect(toolGroup, &QActionGroup::triggered, this, [this](QAction* A) {
        // SpotTools_ is filled by BuildJourney further down, but it is read here only when an
        // action is triggered. Without this test, choosing a spot tool could have its mode reset
        // by the group's signal.
        if (std::find(SpotTools_.begin(), SpotTools_.end(), A) == SpotTools_.end()) {
            Journey_->SetMode(JourneyTools::Mode::None);
        }
    });
    connect(select, &QAction::triggered, this, [this] { View_->SetTool(LevelView::Tool::Select); });
    connect(draw, &QAction::triggered, this, [this] { View_->SetTool(LevelView::Tool::Draw); });
    connect(GroundTool_, &QAction::triggered, this,
            [this] { View_->SetTool(LevelView::Tool::Ground); });
    connect(WallTool_, &QAction::triggered, this,
            [this] { View_->SetTool(LevelView::Tool::Wall); });
    bar->addSeparator();
    bar->addAction(select);
    bar->addAction(draw);
    bar->addAction(GroundTool_);
    bar->addAction(WallTool_);
    BuildJourney(tools, toolGroup);
    Earth_ = new QSpinBox(this);
    Earth_->setObjectName(QStringLiteral("earthDepth"));
    Earth_->setRange(0, 1024);
    // The arrows move by one earth layer step, while typing can enter a depth between two steps.
    Earth_->setSingleStep(pmap::EarthLayerStep);
    Earth_->setSuffix(tr(" px earth"));
    Earth_->setToolTip(tr("Earth drawn under new ground, down to this depth"));
    connect(Earth_, &QSpinBox::valueChanged, this, [this](int V) { View_->SetEarthDepth(V); });
    KeepToolKeys(Earth_);
    bar->addWidget(Earth_);

    QMenu* view = ViewMenu_ = menuBar()->addMenu(tr("&View"));
    // Around the pointer when it is over the view, as Ctrl+wheel zooms.
    a = view->addAction(tr("Zoom &In"), this,
                        [this] { View_->SetZoomAtPointer(View_->Zoom() * 2); });
    a->setShortcut(QKeySequence::ZoomIn);
    a = view->addAction(tr("Zoom &Out"), this,
                        [this] { View_->SetZoomAtPointer(View_->Zoom() / 2); });
    a->setShortcut(QKeySequence::ZoomOut);
    a = view->addAction(tr("&Actual Size"), this, [this] { View_->SetZoomAtPointer(1.0); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    a = view->addAction(tr("Zoom to &Fit the Level"), this, [this] { View_->ZoomToFit(false); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));
    a = view->addAction(tr("Zoom to the S&election"), this, [this] { View_->ZoomToFit(true); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_8));
    SelectionActions_ << a;
    view->addSeparator();
    QMenu* grid = view->addMenu(tr("&Grid"));
    auto* gridGroup = new QActionGroup(this);
    for (const int px : {1, 5, 8, 16, 32}) {
        QAction* g = grid->addAction(tr("%1 px").arg(px));
        g->setCheckable(true);
        // The mark comes from the view's own grid, so the two agree at the start. If the view
        // begins with a grid that is not in this list, no entry is checked.
        g->setChecked(px == View_->Grid());
        gridGroup->addAction(g);
        connect(g, &QAction::triggered, this, [this, px] { View_->SetGrid(px); });
    }
    a = view->addAction(tr("S&nap to Grid"), this, [this](bool On) { View_->SetSnap(On); });
    a->setCheckable(true);
    // setChecked does not emit triggered, so this marks the entry without telling the view. The
    // check marks here and for Show Grid must match what the view starts with, and have to change
    // together with it.
    a->setChecked(true);
    a = view->addAction(tr("Show G&rid"), this, [this](bool On) { View_->SetShowGrid(On); });
    a->setCheckable(true);
    a->setChecked(true);
    a = view->addAction(tr("Line &Numbers"), this, [this](bool On) { View_->SetShowNumbers(On); });
    a->setCheckable(true);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    a = view->addAction(tr("View &Frame at Start"), this, [this] {
        // The frame is given by its upper left corner: half a view to the left of the start and
        // half a view above it puts the start in the middle.
        View_->SetViewFrame(QPoint(pellory::StartX - pellory::ViewWidth / 2,
                                   pellory::StartY - pellory::ViewHeight / 2));
        View_->CenterOn(pellory::StartX, pellory::StartY);
    });
    a = view->addAction(tr("Go to the &Start"), this,
                        [this] { View_->CenterOn(pellory::StartX, pellory::StartY); });
    a->setShortcut(QKeySequence(Qt::Key_Home));
    // The platforms are found by position: take the user to them.
    for (const leveldoc::Platform pf : {leveldoc::Platform::Lift, leveldoc::Platform::Elevator}) {
        const QString name = QString::fromLatin1(leveldoc::PlatformName(pf));
        view->addAction(tr("Go to the %1 (line %2)").arg(name).arg(leveldoc::PlatformLine(pf)),
                        this, [this, pf, name] {
                            const int32_t line = leveldoc::PlatformLine(pf);
                            if (line >= Doc_.Count()) {
                                ShowMessage(tr("Not possible"),
                                            tr("The level has only %1 lines: the %2 is line %3.")
                                                .arg(Doc_.Count())
                                                .arg(name)
                                                .arg(line));
                                return;
                            }
                            View_->SetSelection({line});
                            const leveldoc::Record& r =
                                Doc_.Records()[static_cast<std::size_t>(line)];
                            // The sum is made in double, so the middle keeps its half: 10 and 15
                            // give 12.5.
                            View_->CenterOn((double(r.X1) + r.X2) / 2, (double(r.Y1) + r.Y2) / 2);
                        });
    }
}

void MainWindow::BuildDocks() {
    // The pointer is kept for the Panels menu at the end, which needs the dock's toggle action.
    QDockWidget* propsDock = BuildProperties();

    // Palette: the 26 tile pictures.
    Palette_ = new QListWidget(this);
    Palette_->setObjectName(QStringLiteral("palette"));
    Palette_->setViewMode(QListView::IconMode);
    Palette_->setIconSize(QSize(48, 48));
    Palette_->setGridSize(QSize(64, 72));
    Palette_->setMovement(QListView::Static);
    Palette_->setResizeMode(QListView::Adjust);
    for (int i = 0; i < Art_.Count(); ++i) {
        // Fast transformation picks the nearest pixel instead of blending, so small tile pictures
        // keep hard edges when enlarged. A tile that is not square keeps its proportions within
        // the 48 by 48 box.
        QPixmap pm = QPixmap::fromImage(
            Art_.Tile(i).scaled(48, 48, Qt::KeepAspectRatio, Qt::FastTransformation));
        auto* item =
            new QListWidgetItem(QIcon(pm), QStringLiteral("%1 %2").arg(i).arg(Art_.Name(i)));
        // The tile's number travels with the item as data, so a click does not depend on the
        // item's row or on its text.
        item->setData(Qt::UserRole, i);
        item->setToolTip(tr("Tile %1 (%2)").arg(i).arg(Art_.Name(i)));
        Palette_->addItem(item);
    }
    // itemClicked also comes when the current item is clicked again, so the same tile can be given
    // to one line after another.
    connect(Palette_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* It) { TileChosen(It->data(Qt::UserRole).toInt()); });
    auto* paletteDock = new QDockWidget(tr("Tiles"), this);
    paletteDock->setObjectName(QStringLiteral("paletteDock"));
    paletteDock->setWidget(Palette_);
    addDockWidget(Qt::RightDockWidgetArea, paletteDock);

    // Problems: the map check, live.
    Problems_ = new ProblemsPanel(this);
    Problems_->setObjectName(QStringLiteral("problems"));
    connect(Problems_, &ProblemsPanel::EntryActivated, this, [this](const ProblemEntry& E) {
        const int32_t line = E.Line;
        // Entries about the level as a whole carry -1 and leave the view alone. The upper test
        // keeps a number past the end of the document from indexing Records().
        if (line >= 0 && line < Doc_.Count()) {
            View_->SetSelection({line});
            const leveldoc::Record& r = Doc_.Records()[static_cast<std::size_t>(line)];
            View_->CenterOn((double(r.X1) + r.X2) / 2, (double(r.Y1) + r.Y2) / 2);
        }
    });
    // A problem with a fix offers it on the list's context menu.
    auto* fix = new QAction(tr("Apply the &Fix"), Problems_);
    Problems_->setContextMenuPolicy(Qt::ActionsContextMenu);
    Problems_->addAction(fix);
    // The menu offers the fix on whatever row is current. ApplyFix does the sorting out and
    // answers with a short note when the entry has none.
    connect(fix, &QAction::triggered, this, [this] { ApplyFix(Problems_->CurrentRow()); });
    auto* problemsDock = new QDockWidget(tr("Problems"), this);
    problemsDock->setObjectName(QStringLiteral("problemsDock"));
    problemsDock->setWidget(Problems_);
    addDockWidget(Qt::BottomDockWidgetArea, problemsDock);

    // The journey: the level's name and what its description holds.
    auto* journeyDock = new QDockWidget(tr("Journey"), this);
    journeyDock->setObjectName(QStringLiteral("journeyDock"));
    journeyDock->setWidget(Journey_->MakePanel(journeyDock));
    addDockWidget(Qt::RightDockWidgetArea, journeyDock);

    QMenu* panels = menuBar()->addMenu(tr("&Panels"));
    // A dock's toggle action follows its visibility, so the check marks also stay right when a
    // dock is closed by its own button or by restoreState.
    for (QDockWidget* dock : {propsDock, paletteDock, problemsDock, journeyDock}) {
        panels->addAction(dock->toggleViewAction());
    }
}

// ---------------------------------------------------------------------------
// Refreshing from the document

void MainWindow::Refresh() {
    // The overlay is told first because later steps, RefreshProblems above all, read its results.
    // Asked before that, it could still answer with floors of the level as it was before the
    // change.
    Reach_->DocumentChanged();
    View_->DocumentChanged();
    Undo_->setEnabled(Doc_.CanUndo());
    Redo_->setEnabled(Doc_.CanRedo());
    Undo_->setText(Doc_.CanUndo() ? tr("&Undo %1").arg(QString::fromStdString(Doc_.UndoText()))
                                  : tr("&Undo"));
    Redo_->setText(Doc_.CanRedo() ? tr("&Redo %1").arg(QString::fromStdString(Doc_.RedoText()))
                                  : tr("&Redo"));
    const int32_t filler = Doc_.FillerCount();
    // Filler is taken out of the count and named apart: 120 records of which 20 are filler read as
    // 100 lines with 20 filler.
    Counts_->setText(filler == 0 ? tr("%1 of %2 lines").arg(Doc_.Count()).arg(CLines::LineCapacity)
                                 : tr("%1 of %2 lines (%3 filler)")
                                       .arg(Doc_.Count() - filler)
                                       .arg(CLines::LineCapacity)
                                       .arg(filler));
    Journey_->Refresh();
    RefreshTitle();
    RefreshProperties();
    RefreshProblems();
}

void MainWindow::RefreshTitle() {
    const QString path = QString::fromStdString(Doc_.FilePath());
    const QString name = path.isEmpty() ? tr("Untitled") : QFileInfo(path).fileName();
    // ReadOnlyFile_ holds an absolute path, so the document's path is made absolute before the two
    // are compared. The test for an empty path comes first because ReadOnlyFile_ is empty when
    // nothing is read-only, and an untitled level could otherwise match it.
    const bool readOnly = !path.isEmpty() && QFileInfo(path).absoluteFilePath() == ReadOnlyFile_;
    // Qt shows its mark for unsaved changes where "[*]" stands in the title, and setWindowModified
    // below turns it on and off.
    setWindowTitle((readOnly ? tr("%1[*] (read-only) - Pellory Level Editor")
                             : tr("%1[*] - Pellory Level Editor"))
                       .arg(name));
    setWindowModified(Doc_.Modified());
}

// Builds the whole list anew from three sources in a fixed order: the map check, the reach search,
// and the journey's description with its finish report. It runs after a document change, when a
// search is done and when the overlay is switched.
void MainWindow::RefreshProblems() {
    std::vector<ProblemEntry> entries;
    const pmap::CheckReport report = Doc_.Check();
    for (const pmap::Problem& problem : report.Problems) {
        // SwapWith at 0 or above names the line to exchange with and so means there is a fix. A
        // negative value means none, and ApplyFix tests the same thing.
        entries.push_back({ProblemEntry::Kind::Check, QString::fromStdString(problem.Text),
                           problem.SwapWith >= 0 ? tr("Right-click: Apply the Fix") : QString(),
                           problem.Line, problem.SwapWith});
    }
    // What the Reach overlay found, once its search of this level is done.
    // The search is sound, not complete: a floor it missed is "not reached",
    // with what it tried; selecting the entry explains it (ReachWhy).
    const reach::Result* searched = Reach_->Current();
    for (const int32_t line : Reach_->Unreached()) {
        // The pointer is used without a test, so the numbers from Unreached() must be lines of the
        // present document. This is why Refresh passes a change to the overlay before it comes
        // here.
        const CLine& l = *Doc_.Lines().GetLine(line);
        entries.push_back(
            {ProblemEntry::Kind::Unreached,
             tr("line %1 (%2,%3)-(%4,%5): not reached by the search (it tried %6 landed states, "
                "%7 frames of walks, drops, jumps and rides)")
                 .arg(line)
                 .arg(l.X1)
                 .arg(l.Y1)
                 .arg(l.X2)
                 .arg(l.Y2)
                 .arg(searched ? searched->Nodes : 0)
                 .arg(searched ? searched->Frames : 0),
             tr("Select it to see why: the best jump tried, drawn over the level"), line,
             -1}); // no fix to apply
    }
    // The journey's description: what the game would refuse, and what the
    // finishability check found (with the Reach overlay on).
    const auto spotItem = [&entries](const QString& Text) {
        // Both numbers are -1: clicking such an entry selects no line, and ApplyFix finds nothing
        // to exchange.
        entries.push_back({ProblemEntry::Kind::Journey, Text, {}, -1, -1});
    };
    if (!Doc_.DescriptionProblem().empty()) {
        spotItem(tr("The description beside the map was not read: %1")
                     .arg(QString::fromStdString(Doc_.DescriptionProblem())));
    }
    for (const std::string& p : Doc_.SpotProblems()) {
        spotItem(QString::fromStdString(p));
    }
    if (Doc_.Spots() && Doc_.Spots()->Description()) {
        // Finish() gives null when there is no report, and then the description's own problems
        // listed above are the only ones of this kind.
        if (const journey::FinishReport* f = Reach_->Finish()) {
            for (const std::string& p : f->Problems) {
                spotItem(QString::fromStdString(p));
            }
        }
    }
    // One entry of kind None takes the place of an empty list, so the panel states the result
    // instead of being blank. Like the journey entries it has no line and no fix.
    if (entries.empty()) {
        entries.push_back({ProblemEntry::Kind::None,
                           tr("No problems: the game can play this level."),
                           {},
                           -1,
                           -1});
    }
    Problems_->Model().Set(std::move(entries));
    // The new entries carry the general hint as their tool tip, so an explanation already found
    // has to be written in again, after Set.
    ShowReachWhy();
}

void MainWindow::ShowReachWhy() {
    const std::optional<reach::WhyNot>& why = Reach_->Why();
    if (!why) {
        return;
    }
    const QString text = tr("line %1: %2").arg(why->Line).arg(QString::fromStdString(why->Text));
    statusBar()->showMessage(text, 20000);
    ProblemsModel& problems = Problems_->Model();
    for (int row = 0; row < problems.rowCount(); ++row) {
        const ProblemEntry& e = *problems.Entry(row);
        // The kind is compared too, since the map check may have an entry for the same line, and
        // that one keeps its own tool tip.
        if (e.What == ProblemEntry::Kind::Unreached && e.Line == why->Line) {
            problems.SetToolTip(row, text);
        }
    }
}

// Exchanges the problem's line with the one the check named, and returns whether the document
// changed. A null entry, as for no current row, gets the same short note as an entry without a
// fix.
bool MainWindow::ApplyFix(int Row) {
    const ProblemEntry* entry = Problems_->Model().Entry(Row);
    if (!entry || entry->SwapWith < 0) {
        statusBar()->showMessage(tr("That problem has no fix to apply."), 5000);
        return false;
    }
    // Both numbers are copied before the edit. A change of the document runs Refresh, which
    // replaces the entries in the model, and the entry pointer may then point at nothing.
    const int32_t line = entry->Line;
    const int32_t with = entry->SwapWith;
    const leveldoc::EditResult r = Doc_.ExchangeLines(line, with);
    Report(r);
    if (r.Done) {
        View_->SetSelection({with});
    }
    return r.Done;
}

void MainWindow::CopySelection() {
    Clipboard_.clear();
    for (const int32_t p : Doc_.Selection()) {
        // The records are copied by value, so later edits or deletions in the level do not alter
        // what Paste inserts. Copying with nothing selected leaves the clipboard empty.
        Clipboard_.push_back(Doc_.Records()[static_cast<std::size_t>(p)]);
    }
    // A new copy starts the offsets again, so its first paste lands one step away from the
    // original.
    Pastes_ = 0;
}

void MainWindow::CutSelection() {
    // The copy has to come first, as the deletion takes away both the records and the selection it
    // reads.
    CopySelection();
    DeleteSelection();
}

void MainWindow::Paste() {
    if (Clipboard_.empty()) {
        return;
    }
    // Each paste a grid step further down and right, so copies do not hide
    // each other.
    ++Pastes_;
    // The step is at least 8 pixels, however fine the grid. With a grid of 5 the first paste is
    // moved by 8 and the second by 16; with a grid of 32 it is 32 and 64. The offset is measured
    // from the copied records, not from the last paste.
    const int32_t step = std::max(View_->Grid(), 8) * Pastes_;
    std::vector<leveldoc::Record> pasted = Clipboard_;
    for (leveldoc::Record& r : pasted) {
        r = leveldoc::Shifted(r, step, step);
    }
    // The document selects the pasted lines where they end up (a wall goes
    // before the floor it touches).
    Report(Doc_.AddLines(pasted, pasted.size() == 1
                                     ? "Paste line"
                                     : "Paste " + std::to_string(pasted.size()) + " lines"));
}

void MainWindow::DuplicateSelection() {
    // Duplicating replaces what the clipboard held and resets the paste count, so the new lines
    // land one step from the selected ones. As the pasted lines become the selection, repeating it
    // steps on from those.
    CopySelection();
    Paste();
}

// Shows the outcome of an edit. A refusal with a reason interrupts with a dialog, a note on an
// edit that went through stays in the status bar for ten seconds, and an empty message shows
// nothing in either case.
void MainWindow::Report(const leveldoc::EditResult& Result) {
    if (!Result.Done && !Result.Message.empty()) {
        ShowMessage(tr("Not possible"), QString::fromStdString(Result.Message));
    } else if (Result.Done && !Result.Message.empty()) {
        statusBar()->showMessage(QString::fromStdString(Result.Message), 10000);
    }
}

// ---------------------------------------------------------------------------
// Edits from the panels and menus

void MainWindow::TileChosen(int Index) {
    std::vector<std::pair<int32_t, leveldoc::Record>> changes;
    for (const int32_t line : Doc_.Selection()) {
        // A copy is changed, not the document's record, and the copies are handed over together in
        // one SetRecords call under one label. The document so sees a choice for many lines as a
        // single edit.
        leveldoc::Record r = Doc_.Records()[static_cast<std::size_t>(line)];
        r.TileIndex = Index;
        changes.emplace_back(line, r);
    }
    if (changes.empty()) {
        statusBar()->showMessage(tr("Select a line first, then choose its tile."), 5000);
        return;
    }
    const std::string label =
        changes.size() == 1
            ? "Tile " + std::to_string(Index) + " on line " + std::to_string(changes[0].first)
            : "Tile " + std::to_string(Index) + " on " + std::to_string(changes.size()) + " lines";
    Report(Doc_.SetRecords(changes, label));
}

void MainWindow::DeleteSelection() {
    // A selected spot goes before selected lines, and one press removes just the spot. Lines are
    // looked at when there was no spot to delete.
    if (Journey_->DeleteSelected()) {
        return;
    }
    // Taken as a copy, since deleting lines can change the document's selection while this set is
    // still being read.
    const std::set<int32_t> doomed = Doc_.Selection();
    if (doomed.empty()) {
        return;
    }
    Report(Doc_.DeleteLines(doomed));
}

void MainWindow::MoveSelection(int Delta) {
    const int32_t line = Doc_.Current();
    // A negative number means there is no single current line. The limits at either end of the
    // list are left to MoveLine, whose answer goes through Report.
    if (line < 0) {
        ShowMessage(tr("Not possible"), tr("Select one line to raise or lower."));
        return;
    }
    Report(Doc_.MoveLine(line, Delta)); // the selection goes with the line
}

void MainWindow::MakePlatform(leveldoc::Platform P) {
    const int32_t line = Doc_.Current();
    if (line < 0) {
        ShowMessage(tr("Not possible"), tr("Select one line to make it the %1.")
                                            .arg(QString::fromLatin1(leveldoc::PlatformName(P))));
        return;
    }
    const leveldoc::EditResult r = Doc_.MakePlatform(P, line);
    if (r.Done) {
        // A platform is known by its position in the list, so the chosen line ends up at that
        // position and is no longer found under its old number.
        View_->SetSelection({leveldoc::PlatformLine(P)});
    }
    Report(r);
}

// ---------------------------------------------------------------------------
// Files

bool MainWindow::MaybeSave() {
    // True means the caller may drop the present level. A cancelled question, a cancelled file
    // dialog and a failed save all give false, so the level stays open with its changes.
    if (!Doc_.Modified()) {
        return true;
    }
    const QString path = QString::fromStdString(Doc_.FilePath());
    switch (AskToSave(tr("The level %1 has unsaved changes. Save them?")
                          .arg(path.isEmpty() ? tr("Untitled") : QFileInfo(path).fileName()))) {
    case QMessageBox::Save:
        return Save();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MainWindow::NewLevel() {
    if (!MaybeSave()) {
        return;
    }
    // The selection consists of line numbers, and those of the old level mean nothing in the new
    // one.
    View_->SetSelection({});
    Doc_.New();
    View_->CenterOn(pellory::StartX, pellory::StartY);
}

void MainWindow::OpenDialog() {
    // Asked before the file dialog, so a user who cancels here does not pick a file for nothing.
    if (!MaybeSave()) {
        return;
    }
    const QString path = ChooseFile(false, QString());
    if (!path.isEmpty()) {
        OpenPath(path); // asked already
    }
}

// Turns an exception into a text that names the likely cause, by looking at the path after the
// failure. The tests run from coarse to fine and the first that fits wins: in a missing folder the
// file is missing too, so the folder must be tested first.
QString MainWindow::DescribeFileError(const QString& Path, const std::exception& E,
                                      bool Writing) const {
    // What is wrong with the path, before the system's short word for it.
    const QFileInfo file(Path);
    const QFileInfo folder(file.absolutePath());
    QString why;
    if (file.isDir()) {
        why = tr("%1 is a folder, not a map file.").arg(file.absoluteFilePath());
    } else if (!folder.exists()) {
        why = tr("The folder %1 does not exist.").arg(folder.absoluteFilePath());
    } else if (!Writing && !file.exists()) {
        why = tr("There is no file %1.").arg(file.absoluteFilePath());
    } else if (Writing && !folder.isWritable()) {
        // A new file needs a folder that can be written to. The next case concerns a file that is
        // already there and is itself protected.
        why = tr("The folder %1 may not be written to.").arg(folder.absoluteFilePath());
    } else if (Writing && file.exists() && !file.isWritable()) {
        why = tr("%1 is write-protected.").arg(file.absoluteFilePath());
    } else if (!Writing && !file.isReadable()) {
        why = tr("%1 may not be read.").arg(file.absoluteFilePath());
    } else {
        // No cause was found, so the path is given alone and the exception's text in brackets
        // below has to explain it.
        why = file.absoluteFilePath();
    }
    return why + QStringLiteral("\n(") + QString::fromUtf8(E.what()) + QStringLiteral(")");
}

// The way in for levels named from outside the dialog, such as recent files and the shipped level.
// OpenDialog has already asked and calls OpenPath directly, otherwise the user would be asked
// twice.
bool MainWindow::OpenFile(const QString& Path) {
    if (!MaybeSave()) {
        return false;
    }
    return OpenPath(Path);
}

bool MainWindow::OpenPath(const QString& Path) {
    const QString absolute = QFileInfo(Path).absoluteFilePath();
    // A file of something else (a text, a picture) is said to be one before
    // it is shown as hundreds of broken lines; it can still be opened, to
    // repair it, but is not written over without asking.
    std::string notALevel;
    try {
        // Inside the try as well, so an error thrown while looking at the file is reported like
        // one from opening it. An empty answer means that the file is a level.
        notALevel = leveldoc::NotALevel(Path.toStdString());
        if (!notALevel.empty() &&
            !Confirm(tr("Not a Pellory level"),
                     tr("%1 is not a Pellory level: %2.\n\nOpen it read-only, to repair it? "
                        "Save then asks for a file of its own.")
                         .arg(absolute)
                         .arg(QString::fromStdString(notALevel)))) {
            return false;
        }
        Doc_.Open(Path.toStdString());
    } catch (const leveldoc::FileError& e) {
        // This text is shown as it is, while the general handler at the end adds what can be
        // learned about the path. That handler must stay last, since it would catch the more
        // specific errors too.
        ShowMessage(tr("Cannot open the level"), QString::fromUtf8(e.what()));
        return false;
    } catch (const CRangeError& e) {
        ShowMessage(tr("Cannot open the level"),
                    tr("%1 holds more than %2 lines, more than the game reads (%3).")
                        .arg(absolute)
                        .arg(CLines::LineCapacity)
                        .arg(QString::fromUtf8(e.what())));
        return false;
    } catch (const std::exception& e) {
        // The game's own texts: "File not found", "Range check error", ...
        ShowMessage(tr("Cannot open the level"), DescribeFileError(Path, e, false));
        return false;
    }
    // Set only after the open has succeeded, so a failed or declined one leaves the mark of the
    // level that is still open. The title depends on this value, which is why RefreshTitle is
    // called again below.
    ReadOnlyFile_ = notALevel.empty() ? QString() : absolute;
    View_->SetSelection({});
    View_->CenterOn(pellory::StartX, pellory::StartY);
    RecentFiles_->Add(absolute);
    RefreshTitle();
    statusBar()->showMessage(ReadOnlyFile_.isEmpty() ? tr("Opened %1").arg(Path)
                                                     : tr("Opened %1 read-only").arg(Path),
                             5000);
    // Comes last, when the map is already open and shown. An unread description does not make the
    // open fail, so the result is still true.
    if (!Doc_.DescriptionProblem().empty()) {
        ShowMessage(tr("The level's description was not read"),
                    tr("%1\n\nThe map is open without it. Saving leaves that file as it is "
                       "unless you place a start and an exit and choose to replace it.")
                        .arg(QString::fromStdString(Doc_.DescriptionProblem())));
    }
    return true;
}

// Writes the level to the given path and returns true only when it was written. On false the
// document is still open, whether the user declined or the write failed.
bool MainWindow::SaveTo(const QString& Path) {
    const QString absolute = QFileInfo(Path).absoluteFilePath();
    // Save sends a read-only file to SaveAs, so this question comes up when the user picks that
    // same file again in the dialog.
    if (!ReadOnlyFile_.isEmpty() && absolute == ReadOnlyFile_ &&
        !Confirm(tr("Replace the file?"),
                 tr("%1 was not a Pellory level when it was opened, and is open read-only. "
                    "Replace it with this level?")
                     .arg(absolute))) {
        return false;
    }
    try {
        // The inner try handles just the unread description. The second Save runs inside its
        // handler, and an exception thrown there is caught by the outer handlers, so both attempts
        // report failures in the same way.
        try {
            Doc_.Save(Path.toStdString());
        } catch (const leveldoc::UnreadDescriptionError& e) {
            if (!Confirm(tr("Replace the description?"),
                         tr("%1\n\nReplace it with this level's description?")
                             .arg(QString::fromUtf8(e.what())))) {
                statusBar()->showMessage(tr("Not saved: the description beside it is kept."),
                                         10000);
                return false;
            }
            // The true allows the description to be replaced, and is passed only after the user
            // has agreed to that.
            Doc_.Save(Path.toStdString(), true);
        }
    } catch (const leveldoc::FileError& e) {
        ShowMessage(tr("Cannot save the level"),
                    tr("%1\nThe level is still open with all its changes.")
                        .arg(QString::fromUtf8(e.what())));
        return false;
    } catch (const std::exception& e) {
        ShowMessage(tr("Cannot save the level"),
                    tr("%1\nThe level is still open with all its changes.")
                        .arg(DescribeFileError(Path, e, true)));
        return false;
    }
    // The file now holds a level, so it is no longer read-only. After saving under another name
    // the mark stays on the old path and still guards that file.
    if (absolute == ReadOnlyFile_) {
        ReadOnlyFile_.clear();
        RefreshTitle();
    }
    RecentFiles_->Add(QFileInfo(Path).absoluteFilePath());
    statusBar()->showMessage(tr("Saved %1").arg(Path), 5000);
    return true;
}

bool MainWindow::Save() {
    // A file opened read-only is not written over unasked: Save asks where.
    if (Doc_.FilePath().empty() ||
        QFileInfo(QString::fromStdString(Doc_.FilePath())).absoluteFilePath() == ReadOnlyFile_) {
        return SaveAs();
    }
    return SaveTo(QString::fromStdString(Doc_.FilePath()));
}

bool MainWindow::SaveAs() {
    QString path = ChooseFile(true, QString::fromStdString(Doc_.FilePath()));
    if (path.isEmpty()) {
        return false;
    }
    // A name without an ending gets ".map", so the Open dialog's filter
    // shows it again.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".map");
    }
    return SaveTo(path);
}

void MainWindow::EndBySignal(int Signal) {
    // A second signal during the shutdown is ignored, so the level is not kept twice and close
    // does not run again.
    if (Ending_) {
        return;
    }
    // Set before close, because closeEvent reads it and then accepts without a question. A dialog
    // would hold up a process that has been told to end.
    Ending_ = true;
    if (Doc_.Modified()) {
        QString error;
        // The result goes to stderr rather than to a dialog, for the same reason. If keeping
        // fails, the shutdown goes on and the reason is printed.
        if (KeepLevel(Doc_, error)) {
            std::fprintf(stderr,
                         "pellory-edit: ended by signal %d; the unsaved changes are kept in %s "
                         "and offered at the next start.\n",
                         Signal, qPrintable(RecoveryFolder()));
        } else {
            std::fprintf(stderr,
                         "pellory-edit: ended by signal %d; the unsaved changes could not be "
                         "kept: %s\n",
                         Signal, qPrintable(error));
        }
    }
    close();
    // Follows the shell's convention for a process ended by a signal: SIGTERM, number 15, gives
    // 143.
    Quit(128 + Signal);
}

// Goes through the kept levels until one is taken, and returns true if one was restored. The loop
// stops there, so levels behind it are not touched and remain kept.
bool MainWindow::OfferKeptLevels() {
    for (const KeptLevel& kept : KeptLevels()) {
        const QString name =
            kept.FilePath.isEmpty() ? tr("an untitled level") : QFileInfo(kept.FilePath).fileName();
        // The three texts of the message go into a single arg call, which fills them in one pass.
        // A file name that contains "%3" is therefore not taken for a place to fill.
        const bool take = Confirm(
            tr("Recover unsaved changes?"),
            tr("When the editor was ended (%1), %2 had unsaved changes, which were kept. Open "
               "them? They open as unsaved changes%3.")
                .arg(QLocale().toString(kept.When, QLocale::ShortFormat), name,
                     kept.FilePath.isEmpty() ? QString() : tr(" to %1").arg(kept.FilePath)));
        if (take) {
            try {
                Doc_.Restore(kept.Copy.toStdString(), kept.FilePath.toStdString());
            } catch (const std::exception& e) {
                ShowMessage(tr("Recover unsaved changes"),
                            tr("The kept copy %1 could not be read: %2")
                                .arg(kept.Copy, QString::fromUtf8(e.what())));
                // A copy that cannot be read is dropped after the message, and the next one is
                // offered.
                ForgetLevel(kept);
                continue;
            }
        }
        // Comes after Restore has read the copy, so the copy exists until its content is in the
        // document. A level the user declined is forgotten here as well.
        ForgetLevel(kept);
        if (take) {
            View_->SetSelection({});
            View_->CenterOn(pellory::StartX, pellory::StartY);
            statusBar()->showMessage(tr("Recovered the unsaved changes of %1.").arg(name), 10000);
            return true;
        }
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* Event) {
    // On an end by signal the question is skipped and the window's place is not stored.
    if (Ending_) {
        Event->accept();
        return;
    }
    if (MaybeSave()) {
        // Stored once it is settled that the window closes. The constructor reads the same two
        // keys, so a change of name has to be made in both places.
        QSettings settings;
        settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
        settings.setValue(QStringLiteral("window/state"), saveState());
        Event->accept();
    } else {
        // Ignoring the event keeps the window open, after a cancel as well as after a save that
        // failed.
        Event->ignore();
    }
}

void MainWindow::BuildJourney(QMenu* Tools, QActionGroup* Group) {
    Tools->addSeparator();
    struct Entry {
        leveldoc::SpotKind Kind;
        JourneyTools::Mode Mode;
        QString Text;
        Qt::Key Key;
        const char* Name;
    };
    // One row for each spot tool. Kind decides the slot in SpotTools_, Mode is what a click on the
    // tool sets, and Name becomes the object name of the action.
    const Entry entries[] = {
        {leveldoc::SpotKind::Start, JourneyTools::Mode::Start, tr("Journey S&tart"), Qt::Key_T,
         "startTool"},
        {leveldoc::SpotKind::Exit, JourneyTools::Mode::Exit, tr("E&xit (the flag)"), Qt::Key_X,
         "exitTool"},
        {leveldoc::SpotKind::Fruit, JourneyTools::Mode::Fruit, tr("&Fruit"), Qt::Key_F,
         "fruitTool"},
        {leveldoc::SpotKind::Checkpoint, JourneyTools::Mode::Checkpoint, tr("&Checkpoint"),
         Qt::Key_C, "checkpointTool"},
    };
    // A bar of their own, on a row of its own: the main bar keeps its room.
    addToolBarBreak();
    QToolBar* bar = addToolBar(tr("Journey"));
    bar->setObjectName(QStringLiteral("journeyToolBar"));
    for (const Entry& e : entries) {
        QAction* a = Tools->addAction(e.Text);
        a->setObjectName(QString::fromLatin1(e.Name));
        a->setShortcut(e.Key);
        a->setCheckable(true);
        a->setStatusTip(tr("Click to place; in Select and Move, drag a spot to move it and "
                           "Delete removes it"));
        Group->addAction(a);
        bar->addAction(a);
        // Copied into a variable of its own because the table is local to this method and gone by
        // the time the action is triggered.
        const JourneyTools::Mode mode = e.Mode;
        connect(a, &QAction::triggered, this, [this, mode] { Journey_->SetMode(mode); });
        // The kind's number is used as the index, so its values must fit the size of SpotTools_.
        // The group's handler in BuildActions looks here to tell spot tools from line tools.
        SpotTools_[static_cast<std::size_t>(e.Kind)] = a;
    }
}

// ---------------------------------------------------------------------------
// Reach: the overlay, its progress, the jumps from the pointed floor and the
// view's menu to play from a point (the launcher is in play_test.cpp)

void MainWindow::BuildReach() {
    // The order is the stacking order: the reach overlay is painted after the journey's spots and
    // so lies over them.
    View_->PaintOverlay = [this](QPainter& P) {
        Journey_->Paint(P);
        Reach_->Paint(P, *View_);
    };
    // The level is drawn on the view's viewport, so that is the widget to repaint. qOverload picks
    // the update without arguments.
    connect(Reach_, &ReachOverlay::Updated, View_->viewport(), qOverload<>(&QWidget::update));
    // The search's progress as a label of fixed size: a new count is one
    // small repaint with the others, never a layout of the status bar (a
    // progress bar repaints at once on every step).
    ReachProgress_ = new QLabel(this);
    // The width is measured from a long sample text in the window's font, with 12 pixels to spare,
    // so changing numbers do not move the labels beside it.
    ReachProgress_->setFixedWidth(
        fontMetrics().horizontalAdvance(tr("Reach: 2001 of 2001 not reached")) + 12);
    ReachProgress_->setVisible(false);
    statusBar()->addPermanentWidget(ReachProgress_);
    connect(Reach_, &ReachOverlay::Progress, this, [this](int Stood, int Floors, bool Done) {
        // While the search runs the text counts floors stood on; at the end it counts those
        // missed. With 3 of 40 floors left over it reads "Reach: 3 of 40 not reached".
        QString text =
            !Done ? tr("Reach: %1 of %2 floors…").arg(Stood).arg(Floors)
            : Reach_->Unreached().empty()
                ? tr("Reach: all %1 floors").arg(Floors)
                : tr("Reach: %1 of %2 not reached").arg(Reach_->Unreached().size()).arg(Floors);
        if (Done && Reach_->Current() != nullptr && Reach_->Current()->Truncated) {
            // The search stopped at its frame limit: what it missed may yet
            // be reachable.
            text += tr(" (search cut short)");
        }
        ReachProgress_->setText(text);
        // During the search just the label changes. The problem list and the journey panel use
        // finished results, so they are rebuilt once at the end.
        if (Done) {
            RefreshProblems();
            Journey_->Refresh();
        }
    });
    connect(Reach_, &ReachOverlay::Explained, this, &MainWindow::ShowReachWhy);
    connect(View_, &LevelView::PointerMoved, this, [this](QPoint P) {
        // Remembered for Play from Here, because its shortcut comes without a position of its own.
        LastPointer_ = P;
        Reach_->PointAt(P);
    });
    // Show the way to the one selected floor.
    connect(View_, &LevelView::SelectionChanged, this,
            [this] { Reach_->ShowRouteTo(View_->Current()); });

    QMenu* view = ViewMenu_;
    view->addSeparator();
    ReachToggle_ = new QAction(tr("&Reach Overlay"), this);
    ReachToggle_->setCheckable(true);
    ReachToggle_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ReachToggle_->setStatusTip(tr("Show where the player can stand, found with the game's engine"));
    // Uses toggled, not triggered, so a change made in code, such as toggle() from the context
    // menu below, has the same effect as a click.
    connect(ReachToggle_, &QAction::toggled, this, [this](bool On) {
        Reach_->SetEnabled(On);
        ReachProgress_->setVisible(On);
        // The unreached floors and the finish report come from the overlay, so the list is rebuilt
        // when it is switched either way.
        RefreshProblems();
    });
    addAction(ReachToggle_);
    view->addAction(ReachToggle_);

    // The way to the selected floor, played in the game.
    PlayWay_ = new QAction(tr("Play the &Way There"), this);
    PlayWay_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    PlayWay_->setStatusTip(tr("Start the game walking the shown way to the selected floor"));
    PlayWay_->setEnabled(false);
    connect(PlayWay_, &QAction::triggered, this, &MainWindow::PlayTheWayThere);
    // The action follows the route: it is enabled while there are keys to play and disabled again
    // when an update leaves none.
    connect(Reach_, &ReachOverlay::Updated, this,
            [this] { PlayWay_->setEnabled(!Reach_->RouteKeys().empty()); });
    addAction(PlayWay_);
    view->addAction(PlayWay_);

    auto* playHere = new QAction(tr("Play from &Here"), this);
    playHere->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    connect(playHere, &QAction::triggered, this, [this] { PlayFromHere(LastPointer_); });
    addAction(playHere);
    View_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(View_, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        const QPointF level = View_->ToLevel(At);
        // The click is turned from view pixels into level coordinates and then snapped, so the
        // play start follows the grid settings of the view.
        const QPoint point(View_->SnapValue(level.x()), View_->SnapValue(level.y()));
        // Used for the numbers in the menu text. PlayFromHere below is given the clicked point,
        // not this start.
        const QPoint start = PlayStartFor(point);
        QMenu menu(this);
        QAction* play = menu.addAction(tr("Play from Here (%1, %2)").arg(start.x()).arg(start.y()));
        play->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
        // This is the shared action with its own connection, so choosing it starts the game
        // without a branch below.
        menu.addAction(PlayWay_);
        QAction* toggle = menu.addAction(ReachToggle_->text());
        // A separate action that lives as long as this menu. Its check mark is set from the real
        // one, and choosing it toggles the real one.
        toggle->setCheckable(true);
        toggle->setChecked(ReachToggle_->isChecked());
        // Blocks until the menu is closed and gives null when nothing was chosen, in which case
        // neither branch applies.
        QAction* chosen = menu.exec(View_->viewport()->mapToGlobal(At));
        if (chosen == play) {
            PlayFromHere(point);
        } else if (chosen == toggle) {
            ReachToggle_->toggle();
        }
    });
}

} // namespace editor

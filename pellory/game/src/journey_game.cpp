// SPDX-License-Identifier: GPL-3.0-or-later
// The journey's screens and rules, on the game's own window, frame, sprites
// and font.
#include "journey_game.h"

#include "game_events.h"
#include "game_sound.h"
#include "games.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

namespace Games {

namespace fs = std::filesystem;

namespace {

// Pictures in JSpr.
constexpr int FlagPicture = 0;
// Two patterns: 0 is the dark post, 1 the lit one, as TPostSprite::DoMove picks them.
constexpr int PostPicture = 1;
constexpr int BackdropPicture = 2;
// DrawChooser uses pattern 0 for a closed level and pattern 1 for a finished one.
constexpr int MarksPicture = 3;
// The flag waves a pattern every this many frames.
constexpr int FlagWaveFrames = 20;
// The chooser's rows.
constexpr int RowTop = 96;
constexpr int RowHeight = 30;
// With 11 rows of 30 pixels from 96 down, the list ends at 426, clear of the key hints at 452.
constexpr int RowsShown = 11;
// PauseRow runs from 0 to PauseRows - 1 and is cast straight to TPauseChoice, so this count, the
// enumerators' order and the texts in DrawPause have to change together.
constexpr int PauseRows = 5;
// The effects' volume moves in steps of this many percent.
constexpr int VolumeStep = 10;

// A filled rectangle on the back buffer, clipped to it.
void FillRect(dx::TDirectDrawSurface& S, int Left, int Top, int Right, int Bottom,
              std::uint16_t Colour) {
    Left = std::max(Left, 0);
    Top = std::max(Top, 0);
    Right = std::min(Right, S.Width());
    Bottom = std::min(Bottom, S.Height());
    for (int y = Top; y < Bottom; ++y) {
        // The pitch counts bytes, not pixels, so the row's address is worked out on a byte pointer
        // and cast to 16-bit pixels afterwards. Right and Bottom are exclusive.
        auto* row = reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(S.Pixels()) +
                                                     static_cast<std::ptrdiff_t>(y) * S.Pitch());
        std::fill(row + Left, row + Right, Colour);
    }
}

// Halves every colour of the picture: the level behind a screen.
void Dim(dx::TDirectDrawSurface& S) {
    for (int y = 0; y < S.Height(); ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(S.Pixels()) +
                                                     static_cast<std::ptrdiff_t>(y) * S.Pitch());
        for (int x = 0; x < S.Width(); ++x) {
            // The shift halves red, green and blue at once, but drops the lowest bit of one field
            // into the top of the next. The mask clears those places, bits 15, 10 and 4. White,
            // 0xFFFF, becomes 0x7FFF and then 0x7BEF: red 15, green 31, blue 15.
            row[x] = static_cast<std::uint16_t>((row[x] >> 1) & 0x7BEF);
        }
    }
}

// A panel of the screens: the backdrop's blue with a light rim.
void Panel(dx::TDirectDrawSurface& S, int Left, int Top, int Right, int Bottom) {
    // The rim is a rectangle 2 pixels larger on every side, and the blue is painted over its
    // middle, so the order of the two fills matters.
    FillRect(S, Left - 2, Top - 2, Right + 2, Bottom + 2, dx::ColorTo565(dx::RGB(250, 214, 120)));
    FillRect(S, Left, Top, Right, Bottom, dx::ColorTo565(dx::RGB(18, 28, 66)));
}

// Sets the brush and all the font's settings on every call, because the canvas keeps what the last
// text left there. The clear brush lets the picture show between the letters.
void Text(dx::TCanvas& C, int X, int Y, const std::string& T, dx::TColor Colour, int Size,
          bool Bold = false) {
    C.Brush.Style = dx::bsClear;
    C.Font.Color = Colour;
    C.Font.Size = Size;
    C.Font.Style = Bold ? dx::TFontStyles{dx::fsBold} : dx::TFontStyles{};
    C.TextOut(X, Y, T);
}

void Centred(dx::TCanvas& C, int Y, const std::string& T, dx::TColor Colour, int Size,
             bool Bold = false) {
    // Size and style must be set before the text is measured, since the width depends on them.
    // Text then sets them again for the drawing.
    C.Font.Size = Size;
    C.Font.Style = Bold ? dx::TFontStyles{dx::fsBold} : dx::TFontStyles{};
    int w = 0, h = 0;
    C.TextExtent(T, w, h);
    Text(C, (dx::TDXDraw::DisplayWidth - w) / 2, Y, T, Colour, Size, Bold);
}

const dx::TColor Gold = dx::RGB(255, 214, 80);
const dx::TColor Light = dx::RGB(236, 240, 255);
const dx::TColor Dull = dx::RGB(130, 140, 176);
const dx::TColor Broken = dx::RGB(236, 110, 96);

// Which menu command a pad's new presses give (south, start: choose; back:
// back; D-pad or stick: move).
constexpr std::uint64_t Bit(dx::TDXInputState S) {
    return std::uint64_t{1} << S;
}
constexpr std::uint64_t PadUp = Bit(dx::isUp), PadDown = Bit(dx::isDown), PadLeft = Bit(dx::isLeft),
                        PadRight = Bit(dx::isRight), PadSouth = Bit(dx::isButton1),
                        PadEnter = Bit(dx::isButton2), PadBack = Bit(dx::isButton5),
                        PadStart = Bit(dx::isButton7);

std::uint64_t Held(const dx::TDXInputStates& S) {
    std::uint64_t bits = 0;
    for (const dx::TDXInputState st :
         {dx::isUp, dx::isDown, dx::isButton1, dx::isButton2, dx::isButton5, dx::isButton7}) {
        if (S.Contains(st)) {
            bits |= Bit(st);
        }
    }
    return bits;
}

} // namespace

void TFlagSprite::DoMove(int MoveCount) {
    dx::TImageSprite::DoMove(MoveCount);
    // Tick values 0 to 19 show pattern 0, 20 to 39 show pattern 1, and 40 begins the cycle again.
    AnimPos = (Tick++ / FlagWaveFrames) % 2;
    // Placed with the camera of the frame before, as the items are.
    X = static_cast<double>(std::int64_t{LevelX} - CameraX);
    Y = static_cast<double>(std::int64_t{LevelY} - CameraY);
}

void TPostSprite::DoMove(int MoveCount) {
    dx::TImageSprite::DoMove(MoveCount);
    AnimPos = Lit ? 1 : 0;
    // The level position is widened before the subtraction, so the difference is taken in 64 bits
    // and cannot overflow 32.
    X = static_cast<double>(std::int64_t{LevelX} - CameraX);
    Y = static_cast<double>(std::int64_t{LevelY} - CameraY);
}

TJourney::TJourney(TForm1& Form, fs::path Folder, fs::path Progress)
    : ProgressFile(std::move(Progress)), form_(Form), folder_(std::move(Folder)) {}

// Both background tasks hold a pointer to this object: the par search reads stopPar_ and the saver
// writes SaveError. They must end before the members go. The search is told to stop, while a save
// is allowed to finish. A std::thread destroyed while still joinable would also end the program.
TJourney::~TJourney() {
    stopPar_ = true;
    if (par_.valid()) {
        par_.wait();
    }
    FinishSaving();
}

// Waits for the save in progress, if there is one. It may be called again at no cost, as a joined
// thread is no longer joinable. SaveError is written on the saver's thread, so it should be read
// only after this call.
void TJourney::FinishSaving() {
    if (saver_.joinable()) {
        saver_.join();
    }
}

// Reads the levels and the records, then shows the chooser, or goes straight into a level when a
// number is given. Errors are printed and do not stop it: if the reading throws, Levels stays as
// it was, and an empty list still gives a chooser with a message.
void TJourney::Open(std::optional<int> Level) {
    std::error_code ec;
    try {
        // A map file for a folder: a journey of that one level.
        Levels = folder_.extension() == ".map" && !fs::is_directory(folder_, ec)
                     ? std::vector<journey::JourneyEntry>{journey::ReadJourneyLevel(folder_)}
                     : journey::ListJourney(folder_);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellory: no journey to play: %s\n", e.what());
    }
    // Levels that cannot be played stay in the list, so the numbering keeps its places and the
    // chooser can show the reason.
    for (const journey::JourneyEntry& e : Levels) {
        if (!e.Level) {
            std::fprintf(stderr, "pellory: journey level %s cannot be played: %s\n", e.Id.c_str(),
                         e.Error.c_str());
        }
    }
    journey::LoadedProgress loaded = journey::LoadProgress(ProgressFile);
    if (!loaded.Note.empty()) {
        std::fprintf(stderr, "pellory: %s\n", loaded.Note.c_str());
    }
    Records = std::move(loaded.Records);
    journey::MatchLevels(Records, Levels);
    // The chooser starts on the first open level not yet finished.
    Choice = 0;
    // A level without a record counts as not finished. If the loop finds nothing, Choice remains
    // 0, which also suits an empty list.
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        const journey::LevelRecord* r = Records.Find(Levels[i].Id);
        if (journey::IsOpen(Records, Levels, i) && (r == nullptr || !r->Finished)) {
            Choice = i;
            break;
        }
    }
    Screen = TScreen::Chooser;
    if (Level) {
        // Levels are counted from 1 here, so 3 means index 2. A 0 would wrap to a huge index, but
        // the test of *Level below turns it away before Levels is read. IsOpen is not asked, so a
        // level still closed in the chooser can be started this way.
        const std::size_t index = static_cast<std::size_t>(*Level - 1);
        if (*Level >= 1 && index < Levels.size() && Levels[index].Level) {
            Choice = index;
            StartLevel(index);
        } else {
            std::fprintf(stderr, "pellory: the journey has no playable level %d\n", *Level);
            ReplayKeys.clear();
        }
    } else {
        // A replay is for a level named with --level.
        ReplayKeys.clear();
    }
}

// The bound is tested first, so callers may ask about the level after the last. With 3 levels,
// Playable(3) is false without touching Levels[3].
bool TJourney::Playable(std::size_t Index) const {
    return Index < Levels.size() && Levels[Index].Level && journey::IsOpen(Records, Levels, Index);
}

// Begins a level from nothing, whether it is chosen, restarted or next in line. The entry must
// hold a Level, as it is used untested; whether the level is open is for the caller to decide. The
// counters reset here stay untouched until the next start, which is why the results screen can
// still show them.
void TJourney::StartLevel(std::size_t Index) {
    const journey::JourneyEntry& entry = Levels[Index];
    const journey::LevelDescription& level = *entry.Level;
    Current = Index;
    LastPar = -1;
    Frames = 0;
    Fruit = 0;
    Falls = 0;
    // -1 means no post is lit, and Respawn then uses the level's start.
    LitPost = -1;
    RespawnLeft = 0;
    flagTouched_ = false;
    // These are plain pointers to sprites held by the engine, so the list is emptied together with
    // the engine, here and in ToChooser.
    posts_.clear();

    form_.DXSpriteEngine.Engine()->Clear();
    MapPath = entry.Map.string();
    WalkerStart = TPoint{level.Start.X, level.Start.Y};
    form_.SetUpLevel(&entry.MapBytes, [this, &level] {
        // The maker's fruit, then the flag and the posts, all before the
        // player, so that all move before it in a frame.
        for (const journey::Spot& f : level.Fruit) {
            CreateItem(TPoint{f.X, f.Y});
        }
        const journey::Box flagBox = journey::FlagBox(level.Exit);
        auto* flag = dx::CreateSprite<TFlagSprite>(form_.DXSpriteEngine.Engine());
        flag->Image = &form_.JSpr.Items[FlagPicture];
        flag->Width = journey::FlagWidth;
        flag->Height = journey::FlagHeight;
        flag->Z = -3;
        flag->LevelX = flagBox.Left;
        flag->LevelY = flagBox.Top;
        // A first position without the camera; DoMove replaces it with one that has the camera
        // taken off.
        flag->X = flagBox.Left;
        flag->Y = flagBox.Top;
        for (std::size_t i = 0; i < level.Checkpoints.size(); ++i) {
            const journey::Box b = journey::PostBox(level.Checkpoints[i]);
            auto* post = dx::CreateSprite<TPostSprite>(form_.DXSpriteEngine.Engine());
            post->Image = &form_.JSpr.Items[PostPicture];
            post->Width = journey::PostWidth;
            post->Height = journey::PostHeight;
            post->Z = -3;
            // The post's place in level.Checkpoints. PostTouched copies it to LitPost, and Respawn
            // uses that as an index into the same list.
            post->Index = static_cast<int>(i);
            post->LevelX = b.Left;
            post->LevelY = b.Top;
            post->X = b.Left;
            post->Y = b.Top;
            posts_.push_back(post);
        }
    });
    // The sprites are placed with the view around the start from the first
    // frame on, as the check's search places them.
    reach::CameraAt(*GameEngine, CameraX, CameraY);
    // The state a fall comes back to: the level as it starts, no key held.
    reach::Snapshot s = reach::Save(*GameEngine, CameraX, CameraY);
    // A key may be down at the moment the level starts. Left in the snapshot, it would be pressed
    // again at every respawn.
    s.JumpKey = s.LeftKey = s.RightKey = false;
    start_ = s;
    // A replay plays the level it was asked for, once.
    if (ReplayNext == 0) {
        ReplayKeys.clear();
    }

    // The par, searched beside the game (about a second on a shipped level).
    stopPar_ = true;
    // All searches share one stop flag, so the old search must have ended before the flag is
    // lowered again. Otherwise it could miss the request and run on beside the new one.
    if (par_.valid()) {
        par_.wait();
    }
    stopPar_ = false;
    // The map's bytes and the description are copied into the task, so it does not depend on
    // Levels while the game goes on. Of the level's targets only the first is searched for, from
    // the level's start and not from a post. A cancelled search gives -1, which the results screen
    // shows as "...".
    par_ = std::async(std::launch::async, [this, bytes = entry.MapBytes, level] {
        reach::Options o;
        o.Start = reach::Point{level.Start.X, level.Start.Y};
        o.Targets = {journey::Targets(level)[0]};
        o.Cancel = &stopPar_;
        const reach::Result r = reach::Search(bytes, o);
        return r.Cancelled ? std::int64_t{-1} : r.TargetFrames[0];
    });
    Screen = TScreen::Playing;
}

// Makes the touched post the place to come back to. The event is raised only when a post is first
// lit, but LitPost follows the latest touch: after posts 0, 1 and 0 again, the walker returns to
// post 0, without a second event. Standing at the current post changes nothing.
void TJourney::PostTouched(TPostSprite& Post) {
    if (Post.Lit && LitPost == Post.Index) {
        return;
    }
    if (!Post.Lit) {
        Post.Lit = true;
        RaiseGameEvent(TGameEvent::CheckpointLit);
    }
    LitPost = Post.Index;
}

// Returns true when the journey has taken the key and false when the caller may still use it. R is
// taken on every screen, but acts only during play and outside a respawn wait, so pressing it
// again in that wait does not count another fall.
bool TJourney::KeyDown(int Key) {
    TMenuKey k;
    switch (Key) {
    case dx::vk::Up:
        k = TMenuKey::Up;
        break;
    case dx::vk::Down:
        k = TMenuKey::Down;
        break;
    case dx::vk::Left:
        k = TMenuKey::Left;
        break;
    case dx::vk::Right:
        k = TMenuKey::Right;
        break;
    case dx::vk::Return:
        k = TMenuKey::Choose;
        break;
    case dx::vk::Escape:
        k = TMenuKey::Back;
        break;
    case 'R':
        if (Screen == TScreen::Playing && RespawnLeft == 0) {
            StartRespawn(false);
        }
        return true;
    default:
        return false;
    }
    if (Screen == TScreen::Playing) {
        // In a level only Esc is the journey's: the arrows walk and jump.
        if (k != TMenuKey::Back) {
            return false;
        }
    }
    // Tells the next ReadPad that this frame has had its command, and ReadPad lowers the mark
    // again.
    keyThisFrame_ = true;
    Menu(k);
    return true;
}

// Carries out one command for the current screen, from the keyboard or the pad alike. The stored
// still is dropped first, whatever the command does, so any change of row, volume or screen is
// drawn in the next frame.
void TJourney::Menu(TMenuKey Key) {
    stillValid_ = false;
    switch (Screen) {
    case TScreen::Chooser:
        if (Key == TMenuKey::Up || Key == TMenuKey::Down) {
            if (Levels.empty()) {
                return;
            }
            const std::size_t was = Choice;
            if (Key == TMenuKey::Up && Choice > 0) {
                --Choice;
            }
            if (Key == TMenuKey::Down && Choice + 1 < Levels.size()) {
                ++Choice;
            }
            if (Choice != was) {
                RaiseGameEvent(TGameEvent::MenuMove);
            }
        } else if (Key == TMenuKey::Choose) {
            // The cursor can stand on a closed or broken level, but choosing it does nothing.
            if (Playable(Choice)) {
                RaiseGameEvent(TGameEvent::MenuChoose);
                StartLevel(Choice);
            }
        } else if (Key == TMenuKey::Back) {
            form_.Close();
        }
        break;
    case TScreen::Playing:
        // RespawnLeft is left alone, so a pause during the respawn wait only holds the countdown.
        // Frames stands still too, because PlayFrame is what counts it.
        if (Key == TMenuKey::Back) {
            PauseRow = 0;
            Screen = TScreen::Paused;
        }
        break;
    case TScreen::Paused:
        if (Key == TMenuKey::Up || Key == TMenuKey::Down) {
            const int was = PauseRow;
            // Stops at both ends: Up on row 0 gives -1, clamped back to 0, and no event is raised
            // because the row did not change.
            PauseRow = std::clamp(PauseRow + (Key == TMenuKey::Up ? -1 : 1), 0, PauseRows - 1);
            if (PauseRow != was) {
                RaiseGameEvent(TGameEvent::MenuMove);
            }
        } else if (Key == TMenuKey::Left || Key == TMenuKey::Right) {
            // The sound row: the effects' volume, kept for the next runs.
            if (static_cast<TPauseChoice>(PauseRow) == TPauseChoice::Sound &&
                GameSound != nullptr) {
                const int step = Key == TMenuKey::Left ? -VolumeStep : VolumeStep;
                GameSound->SetVolume(GameSound->Volume() + step);
                RaiseGameEvent(TGameEvent::MenuMove);
            }
        } else if (Key == TMenuKey::Back) {
            Screen = TScreen::Playing;
        } else {
            // Of the commands KeyDown and ReadPad send, only Choose is left at this point.
            RaiseGameEvent(TGameEvent::MenuChoose);
            switch (static_cast<TPauseChoice>(PauseRow)) {
            case TPauseChoice::Resume:
                Screen = TScreen::Playing;
                break;
            case TPauseChoice::Sound:
                if (GameSound != nullptr) {
                    GameSound->ToggleMute();
                }
                break;
            case TPauseChoice::Restart:
                // Playable is not asked, since the level is already in play and may have been
                // started by number while closed.
                StartLevel(Current);
                break;
            case TPauseChoice::Levels:
                ToChooser();
                break;
            case TPauseChoice::Quit:
                form_.Close();
                break;
            }
        }
        break;
    case TScreen::Results:
        if (Key == TMenuKey::Choose) {
            RaiseGameEvent(TGameEvent::MenuChoose);
            // Finish has entered the result in Records before this screen appears, so the test
            // already counts the level just finished.
            if (Playable(Current + 1)) {
                Choice = Current + 1;
                StartLevel(Current + 1);
            } else {
                ToChooser();
            }
        } else if (Key == TMenuKey::Back) {
            ToChooser();
        }
        break;
    }
}

// Asks the par search to stop but does not wait for it; the next StartLevel or the destructor
// does. Choice goes back to the level just left. The empty list is handled apart because size() -
// 1 would wrap on an unsigned 0.
void TJourney::ToChooser() {
    stopPar_ = true;
    form_.DXSpriteEngine.Engine()->Clear();
    posts_.clear();
    Choice = std::min(Current, Levels.empty() ? 0 : Levels.size() - 1);
    Screen = TScreen::Chooser;
}

void TJourney::ReadPad() {
    const std::uint64_t held = Held(form_.DXInput.States);
    // Keeps the buttons that are down now and were up a frame ago, so a held button gives one
    // command. With Down held since the last frame and South newly pressed, only South remains.
    const std::uint64_t pressed = held & ~padHeld_;
    // Stored before the early return, so that a button pressed in the same frame as a key does not
    // look new in the next one.
    padHeld_ = held;
    // A key already gave this frame's command; its key is among the states too.
    if (keyThisFrame_ || pressed == 0) {
        keyThisFrame_ = false;
        return;
    }
    if (Screen == TScreen::Playing) {
        if ((pressed & (PadStart | PadBack)) != 0) {
            Menu(TMenuKey::Back);
        }
        return;
    }
    // One command a frame: if several buttons go down together, the first match in this chain
    // wins.
    if ((pressed & PadUp) != 0) {
        Menu(TMenuKey::Up);
    } else if ((pressed & PadDown) != 0) {
        Menu(TMenuKey::Down);
    } else if ((pressed & PadLeft) != 0) {
        Menu(TMenuKey::Left);
    } else if ((pressed & PadRight) != 0) {
        Menu(TMenuKey::Right);
    } else if ((pressed & (PadSouth | PadEnter | PadStart)) != 0) {
        Menu(TMenuKey::Choose);
    } else if ((pressed & PadBack) != 0) {
        Menu(TMenuKey::Back);
    }
}

// Runs one frame: replay keys, input, the pad's command, then the picture of whichever screen is
// now current. Replay keys are fed only in frames that play the level, so a pause or a respawn
// wait uses none of them up.
void TJourney::DrawFrame(int LagCount) {
    if (Screen == TScreen::Playing && RespawnLeft == 0) {
        form_.InjectReplayKeys();
    }
    form_.DXInput.Update();
    const TScreen was = Screen;
    ReadPad();
    if (Screen != was && Screen == TScreen::Playing) {
        // A level the pad has just started (or resumed) moves from the next
        // frame on, as one started by a key does.
        form_.DrawLevel(LagCount, false);
        // PlayFrame is passed over, so this standing frame is not added to the level's time.
        DrawHud();
        return;
    }
    if (Screen != was) {
        stillValid_ = false;
    }
    switch (Screen) {
    case TScreen::Chooser:
        Still([this] { DrawChooser(); });
        break;
    case TScreen::Playing:
        // Finish changes to the results from inside PlayFrame, without going through Menu.
        // Dropping the still here keeps an older screen's picture from being shown in its place.
        stillValid_ = false;
        PlayFrame(LagCount);
        break;
    case TScreen::Paused:
        // The level has to be drawn afresh before every DrawPause, because Dim halves whatever is
        // on the surface; repeated on its own result, it would darken the picture step by step.
        Still([this, LagCount] {
            form_.DrawLevel(LagCount, false);
            DrawPause();
        });
        break;
    case TScreen::Results:
        // A wait of zero seconds only asks whether the search is done, so no frame is held up.
        // get() leaves par_ invalid, so the result is taken once, and the still is dropped to
        // replace the "..." with the time.
        if (par_.valid() && par_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            LastPar = par_.get();
            stillValid_ = false;
        }
        Still([this, LagCount] {
            form_.DrawLevel(LagCount, false);
            DrawResults();
        });
        break;
    }
}

// Draws a standing screen once and copies the stored pixels back in later frames, until
// stillValid_ is cleared or the surface no longer matches the stored size. The store keeps its
// rows tightly packed while the surface's rows lie Pitch bytes apart, hence the copying row by
// row.
template <class F> void TJourney::Still(F&& Draw) {
    dx::TDirectDrawSurface& s = form_.DXDraw.Surface();
    const auto rowBytes = static_cast<std::size_t>(s.Width()) * sizeof(std::uint16_t);
    auto* pixels = reinterpret_cast<std::uint8_t*>(s.Pixels());
    if (stillValid_ && still_.size() == static_cast<std::size_t>(s.Width()) * s.Height()) {
        for (int y = 0; y < s.Height(); ++y) {
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * s.Pitch(),
                        still_.data() + static_cast<std::size_t>(y) * s.Width(), rowBytes);
        }
        return;
    }
    Draw();
    still_.resize(static_cast<std::size_t>(s.Width()) * s.Height());
    for (int y = 0; y < s.Height(); ++y) {
        std::memcpy(still_.data() + static_cast<std::size_t>(y) * s.Width(),
                    pixels + static_cast<std::ptrdiff_t>(y) * s.Pitch(), rowBytes);
    }
    stillValid_ = true;
}

// One frame of play. Frames is counted before anything else, so the wait after a fall is part of
// the level's time.
void TJourney::PlayFrame(int LagCount) {
    ++Frames;
    if (RespawnLeft > 0) {
        form_.DrawLevel(LagCount, false);
        DrawHud();
        Banner(FellOut ? "Fell out!" : "Back again");
        // The banner frame is drawn before the count falls. With RespawnLeft at 3, three frames
        // show the banner, the third puts the walker back, and the level moves again in the
        // fourth.
        if (--RespawnLeft == 0) {
            Respawn();
        }
        return;
    }
    form_.DrawLevel(LagCount, true);
    // The flag is tested before the fall, so a frame in which the walker both touches it and
    // leaves the level counts as a finish.
    if (flagTouched_) {
        DrawHud();
        Finish();
        return;
    }
    if (GameEngine != nullptr && reach::OutOfLevel(*GameEngine)) {
        StartRespawn(true);
    }
    DrawHud();
}

// Starts the wait before a respawn. Fell only picks the banner's words: going back with R also
// adds to Falls and raises the same event. The player is hidden rather than removed, and Respawn
// shows it again.
void TJourney::StartRespawn(bool Fell) {
    FellOut = Fell;
    ++Falls;
    RespawnLeft = RespawnMoment;
    // The player steers again after a fall; a replay does not go on.
    ReplayKeys.clear();
    ReplayNext = 0;
    RaiseGameEvent(TGameEvent::FellOut);
    for (const auto& s : form_.DXSpriteEngine.Engine()->Children()) {
        if (auto* player = dynamic_cast<TPlayerSprite*>(s.get())) {
            player->Visible = false;
        }
    }
}

void TJourney::Respawn() {
    if (GameEngine == nullptr || !start_) {
        return;
    }
    // The level as it started (the platforms too), the walker at the last lit
    // post or the start: what the finishability check searches from.
    reach::Restore(*GameEngine, *start_, CameraX, CameraY);
    // The order matters from here: Restore has put the walker back at the start, the post's
    // position is written over that, and the camera is set last to suit the new place. Fruit,
    // Frames, Falls and the posts' Lit marks are not reset here.
    const journey::LevelDescription& level = *Levels[Current].Level;
    const journey::Spot back =
        LitPost >= 0 ? journey::RespawnPoint(level.Checkpoints[static_cast<std::size_t>(LitPost)])
                     : level.Start;
    GameEngine->WalkerX = back.X;
    GameEngine->WalkerY = back.Y;
    reach::CameraAt(*GameEngine, CameraX, CameraY);
    for (const auto& s : form_.DXSpriteEngine.Engine()->Children()) {
        if (auto* player = dynamic_cast<TPlayerSprite*>(s.get())) {
            player->Visible = true;
        }
    }
}

// Closes the run: the result goes into Records first, and SaveRecords then copies them for the
// disk. LastFinish keeps what the results screen needs to tell a new best from a first finish.
void TJourney::Finish() {
    RaiseGameEvent(TGameEvent::ExitReached);
    flagTouched_ = false;
    ReplayKeys.clear();
    ReplayNext = 0;
    LastFinish = journey::RecordFinish(Records, Levels[Current], Frames, Fruit, Falls);
    Screen = TScreen::Results;
    SaveRecords();
}

void TJourney::SaveRecords() {
    // Without a file name the records last only as long as the program runs.
    if (ProgressFile.empty()) {
        return;
    }
    // Written beside the game, so that no frame waits for the disk.
    FinishSaving();
    // The earlier save is joined first, because assigning to a joinable std::thread ends the
    // program and two savers could write the same file. Path and records are copied, so play can
    // change Records meanwhile. Exceptions are caught inside, as one leaving the thread would also
    // end the program.
    saver_ = std::thread([this, path = ProgressFile, records = Records] {
        try {
            journey::SaveProgress(path, records);
            SaveError.clear();
        } catch (const std::exception& e) {
            SaveError = e.what();
            std::fprintf(stderr, "pellory: cannot keep the journey's records: %s\n", e.what());
        }
    });
}

// Needs a level begun by StartLevel, since the description at Current is used untested.
void TJourney::DrawHud() {
    const journey::LevelDescription& level = *Levels[Current].Level;
    dx::TCanvas& canvas = form_.DXDraw.Surface().Canvas();
    canvas.Brush.Style = dx::bsClear;
    canvas.Font.Color = dx::RGB(255, 0, 0);
    canvas.Font.Size = 12;
    canvas.Font.Style = dx::TFontStyles{dx::fsBold};
    canvas.TextOut(10, 0, "FPS: " + std::to_string(form_.DXTimer.FrameRate()));
    canvas.TextOut(10, 20,
                   "Fruit: " + std::to_string(Fruit) + " / " + std::to_string(level.Fruit.size()));
    canvas.TextOut(10, 35, "Time: " + journey::FramesAsTime(Frames));
    canvas.TextOut(10, 50, "Falls: " + std::to_string(Falls));
    canvas.Release();
}

void TJourney::Banner(const std::string& T) {
    dx::TDirectDrawSurface& s = form_.DXDraw.Surface();
    Panel(s, 200, 200, 440, 250);
    dx::TCanvas& canvas = s.Canvas();
    Centred(canvas, 211, T, Gold, 16, true);
    canvas.Release();
}

// Works in two passes: the backdrop, the bar and the marks go straight to the surface, then all
// text goes through the canvas, which is held until Release.
void TJourney::DrawChooser() {
    dx::TDirectDrawSurface& s = form_.DXDraw.Surface();
    const dx::TPictureCollectionItem& backdrop = form_.JSpr.Items[BackdropPicture];
    for (int y = 0; y < s.Height(); y += backdrop.Height()) {
        for (int x = 0; x < s.Width(); x += backdrop.Width()) {
            form_.JSpr.Items[BackdropPicture].Draw(s, x, y, 0);
        }
    }
    // Scrolls just far enough to keep the choice in sight. Choices 0 to 10 leave the list at the
    // top; choice 11 gives 11 - 11 + 1 = 1, so it stands in the bottom row.
    const std::size_t first =
        Choice >= static_cast<std::size_t>(RowsShown) ? Choice - RowsShown + 1 : 0;
    if (!Levels.empty()) {
        const int row = static_cast<int>(Choice - first);
        FillRect(s, 24, RowTop + row * RowHeight - 3, 616, RowTop + row * RowHeight + 25,
                 dx::ColorTo565(dx::RGB(44, 66, 130)));
    }
    for (std::size_t i = first; i < Levels.size() && i < first + RowsShown; ++i) {
        const bool open = journey::IsOpen(Records, Levels, i);
        const journey::LevelRecord* r = Records.Find(Levels[i].Id);
        const int y = RowTop + static_cast<int>(i - first) * RowHeight;
        if (!Levels[i].Level) {
            continue;
        }
        // Closed goes before finished: a level that is not open gets the closed mark even if its
        // record says finished.
        if (!open) {
            form_.JSpr.Items[MarksPicture].Draw(s, 32, y + 2, 0);
        } else if (r != nullptr && r->Finished) {
            form_.JSpr.Items[MarksPicture].Draw(s, 32, y + 2, 1);
        }
    }

    dx::TCanvas& c = s.Canvas();
    Text(c, 28, 14, "Pellory", Gold, 26, true);
    Text(c, 30, 56, "The Journey", Light, 12);
    Text(c, 330, 70, "best time", Dull, 9);
    Text(c, 450, 70, "fruit", Dull, 9);
    if (Levels.empty()) {
        Text(c, 60, RowTop, "No levels found in " + folder_.string(), Broken, 11);
    }
    for (std::size_t i = first; i < Levels.size() && i < first + RowsShown; ++i) {
        const journey::JourneyEntry& e = Levels[i];
        const int y = RowTop + static_cast<int>(i - first) * RowHeight;
        const bool open = journey::IsOpen(Records, Levels, i);
        const dx::TColor colour = !e.Level ? Broken : (open ? Light : Dull);
        Text(c, 56, y, std::to_string(i + 1) + ".", colour, 12, true);
        if (!e.Level) {
            Text(c, 90, y, e.Id + ": broken", Broken, 12, true);
            std::string why = e.Error;
            // Keeps what follows the last slash, so that a long folder path does not push the
            // reason itself off the row.
            if (const std::size_t cut = why.rfind('/'); cut != std::string::npos) {
                why = why.substr(cut + 1);
            }
            // Reasons of up to 60 characters are shown whole; longer ones become 57 characters and
            // three dots, 60 again.
            Text(c, 280, y + 4, why.size() > 60 ? why.substr(0, 57) + "..." : why, Broken, 8);
            continue;
        }
        Text(c, 90, y, e.Level->Name, colour, 12, true);
        const journey::LevelRecord* r = Records.Find(e.Id);
        // The columns go by the best time and not by Finished; a record with a negative BestFrames
        // shows "-" for both time and fruit.
        const bool done = r != nullptr && r->BestFrames >= 0;
        Text(c, 330, y, done ? journey::FramesAsTime(r->BestFrames) : "-", colour, 12);
        Text(c, 450, y,
             (done ? std::to_string(r->MostFruit) : std::string("-")) + " / " +
                 std::to_string(e.Level->Fruit.size()),
             colour, 12);
        if (!open) {
            Text(c, 540, y, "closed", Dull, 10);
        }
    }
    Text(c, 28, 452, "Up/Down: choose    Enter: play    Esc: quit", Dull, 10);
    c.Release();
}

void TJourney::DrawPause() {
    dx::TDirectDrawSurface& s = form_.DXDraw.Surface();
    Dim(s);
    Panel(s, 200, 100, 440, 380);
    // The bar and the texts share the step of 36 pixels. For row 2 the bar runs from 230 to 258
    // and the text starts at 232.
    FillRect(s, 230, 158 + PauseRow * 36, 410, 186 + PauseRow * 36,
             dx::ColorTo565(dx::RGB(44, 66, 130)));
    dx::TCanvas& c = s.Canvas();
    Centred(c, 112, "Paused", Gold, 18, true);
    std::string sound = "Sound: no device";
    if (GameSound != nullptr) {
        sound = GameSound->Muted() ? "Sound: off"
                                   : "Sound: " + std::to_string(GameSound->Volume()) + "%";
    }
    const std::string rows[PauseRows] = {"Resume", "Restart", sound, "Levels", "Quit"};
    for (int i = 0; i < PauseRows; ++i) {
        Centred(c, 160 + i * 36, rows[i], Light, 13, i == PauseRow);
    }
    if (static_cast<TPauseChoice>(PauseRow) == TPauseChoice::Sound) {
        Centred(c, 346, "Left/Right: volume    Enter: on/off", Dull, 10);
    }
    c.Release();
}

void TJourney::DrawResults() {
    dx::TDirectDrawSurface& s = form_.DXDraw.Surface();
    Dim(s);
    Panel(s, 140, 90, 500, 390);
    const journey::JourneyEntry& e = Levels[Current];
    // Used without a test for null: Finish has called RecordFinish for this level before the
    // screen can appear.
    const journey::LevelRecord& r = *Records.Find(e.Id);
    dx::TCanvas& c = s.Canvas();
    Centred(c, 102, "Level finished!", Gold, 18, true);
    Centred(c, 136, e.Level->Name, Light, 12);
    const int left = 190, right = 330;
    const auto row = [&](int Y, const std::string& Label, const std::string& Value) {
        Text(c, left, Y, Label, Dull, 12);
        Text(c, right, Y, Value, Light, 12, true);
    };
    row(176, "Time", journey::FramesAsTime(Frames));
    row(204, "Fruit", std::to_string(Fruit) + " / " + std::to_string(e.Level->Fruit.size()));
    row(232, "Falls", std::to_string(Falls));
    row(260, "Best", journey::FramesAsTime(r.BestFrames));
    row(288, "Par", LastPar >= 0 ? journey::FramesAsTime(LastPar) : "...");
    // The message is for beating an earlier time, so a first finish, with no time before it, does
    // not get it.
    if (LastFinish.NewBestTime && LastFinish.Before.BestFrames >= 0) {
        Centred(c, 318, "A new best time!", Gold, 12, true);
    }
    Centred(c, 352,
            Playable(Current + 1) ? "Enter: next level    Esc: levels" : "Enter or Esc: levels",
            Dull, 10);
    c.Release();
}

} // namespace Games

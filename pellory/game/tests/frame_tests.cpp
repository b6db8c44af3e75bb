// SPDX-License-Identifier: GPL-3.0-or-later
// The window and its frame, driven through the real frame function on the
// dummy video driver: text display, walker, input lag, animation, tile order,
// failure paths, Esc and Alt+Enter.
#include "game_rig.h"

#include <SDL.h>

#include <climits>

using namespace gametest;
using Games::TPlayerSprite;

namespace {

// The text display as the frame must write it, drawn through the same canvas
// on a black surface of its own.
std::unique_ptr<dx::TDirectDrawSurface> TextOnly(const std::string& fps) {
    auto s = std::make_unique<dx::TDirectDrawSurface>(640, 480);
    s->SetTextPainter(dx::MakeTextPainter());
    s->Fill(0);
    dx::TCanvas& c = s->Canvas();
    c.Brush.Style = dx::bsClear;
    c.Font.Color = dx::clRed;
    c.Font.Size = 12;
    c.Font.Style += dx::fsBold;
    c.TextOut(10, 0, "FPS: " + fps);
    c.TextOut(10, 20, "S: 0");
    c.TextOut(10, 35, "H: 0");
    c.TextOut(10, 50, "A: 0");
    c.Release();
    return s;
}

// Pixels that differ between two surfaces within a rectangle.
int Differences(const dx::TDirectDrawSurface& a, const dx::TDirectDrawSurface& b,
                dx::TRect r = {0, 0, 640, 480}) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y) {
        for (int x = r.Left; x < r.Right; ++x) {
            n += a.Pixel(x, y) != b.Pixel(x, y);
        }
    }
    return n;
}

// The text area: four lines from x = 10, y = 0 to about y = 70.
constexpr dx::TRect TextArea{0, 0, 220, 75};

int RedPixelsInRows(const dx::TDirectDrawSurface& s, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < 220; ++x) {
            n += s.Pixel(x, y) == dx::ColorTo565(dx::clRed);
        }
    }
    return n;
}

std::vector<std::uint16_t> Snapshot(const dx::TDirectDrawSurface& s) {
    std::vector<std::uint16_t> out;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            out.push_back(s.Pixel(x, y));
        }
    }
    return out;
}

void PushKey(SDL_Scancode sc, Uint16 mod, Uint32 windowID) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowID;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

} // namespace

TEST_F(GameTest, TextDisplayShowsZeroRateUntilTheFirstSecondThenTheMeasuredRate) {
    random.Queue = {0}; // no item
    StartGame(std::vector<MapLine>{FlatFloor});
    const auto zero = TextOnly("0");
    // The first frame, some time after the timer was made, opens the first
    // window; 16 ms a tick after it, 62 ticks stay below one second.
    clock.AdvanceMs(300);
    form().DXTimer.Tick();
    ASSERT_EQ(Differences(backBuffer(), *zero, TextArea), 0);
    for (int i = 0; i < 62; ++i) {
        clock.AdvanceMs(16);
        form().DXTimer.Tick();
        ASSERT_EQ(Differences(backBuffer(), *zero, TextArea), 0) << "tick " << i;
    }
    // Red, bold, no background: every lit pixel is a shade of pure red, and
    // each of the four lines has fully red pixels.
    for (int y = TextArea.Top; y < TextArea.Bottom; ++y) {
        for (int x = TextArea.Left; x < TextArea.Right; ++x) {
            const std::uint16_t p = backBuffer().Pixel(x, y);
            ASSERT_EQ(p & 0x07FF, 0) << "not red at " << x << "," << y;
        }
    }
    EXPECT_GT(RedPixelsInRows(backBuffer(), 0, 19), 20);
    EXPECT_GT(RedPixelsInRows(backBuffer(), 20, 35), 5);
    EXPECT_GT(RedPixelsInRows(backBuffer(), 35, 50), 5);
    EXPECT_GT(RedPixelsInRows(backBuffer(), 50, 70), 5);

    clock.AdvanceMs(16);
    form().DXTimer.Tick(); // 1008 ms after the first frame: the first second is over
    const int rate = form().DXTimer.FrameRate();
    EXPECT_EQ(rate, 62); // 63 frames * 1000 / 1008 ms = 62.5 -> 62 (half to even)
    EXPECT_EQ(Differences(backBuffer(), *TextOnly(std::to_string(rate)), TextArea), 0);
}

TEST_F(GameTest, StatusValueAIsPrintedInTheGeneralFormWithFifteenDigits) {
    EXPECT_EQ(Games::ExtendedToText(0), "0");
    EXPECT_EQ(Games::ExtendedToText(1.0L / 3), "0.333333333333333");
    EXPECT_EQ(Games::ExtendedToText(-2.5L), "-2.5");
}

TEST_F(GameTest, WalkerFallsFourPixelsATickAndLandsOnTheFloor) {
    StartGame(std::vector<MapLine>{FlatFloor});
    TPlayerSprite* p = player();
    ASSERT_NE(p, nullptr);
    for (int n = 1; n <= 30; ++n) {
        Frame();
        // Released at 1206: 1210, 1214, ... 1294, where the probe finds the
        // floor 6 px below; the next tick puts the foot on it.
        const int expected = n <= 22 ? 1206 + 4 * n : 1300;
        ASSERT_EQ(engine().WalkerY, expected) << "frame " << n;
        ASSERT_EQ(engine().WalkerX, 160);
        // The camera stops at the level's bottom: 1300 + 32 - 480.
        ASSERT_EQ(Games::CameraY, 852);
        ASSERT_EQ(Games::CameraX, 0);
        // Foot point at (36, 90) of the picture.
        ASSERT_EQ(p->X, 160 - 36);
        ASSERT_EQ(p->Y, expected - 90 - 852);
    }
    EXPECT_TRUE(engine().OnGround);
}

TEST_F(GameTest, HeldKeysMoveTheWalkerOneFrameLate) {
    StartGame(std::vector<MapLine>{FlatFloor});
    Frames(30); // landed
    ASSERT_EQ(engine().WalkerX, 160);

    Frame(Held({dx::isRight})); // read now, applied next tick
    EXPECT_EQ(engine().WalkerX, 160);
    Frame(Held({dx::isRight}));
    EXPECT_EQ(engine().WalkerX, 165);
    Frame(); // released: the step already asked for still happens
    EXPECT_EQ(engine().WalkerX, 170);
    Frame();
    EXPECT_EQ(engine().WalkerX, 170);

    // Down is not read.
    Frames(2, Held({dx::isDown}));
    EXPECT_EQ(engine().WalkerX, 170);
    EXPECT_EQ(engine().WalkerY, 1300);
}

TEST_F(GameTest, WalkingAnimationShowsItsPatternsInOrder) {
    StartGame(std::vector<MapLine>{FlatFloor});
    Frames(30);
    TPlayerSprite* p = player();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->DrawImageIndex(), 0);

    struct Phase {
        const char* what;
        dx::TDXInputStates held;
        int frames;
        std::vector<int> patterns; // pattern shown in each frame of the phase
    };
    const auto R = Held({dx::isRight});
    const auto L = Held({dx::isLeft});
    // One step every sixth frame; AnimTick is shared and never cleared.
    const std::vector<Phase> phases = {
        {"right from standing", R, 13, {0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 3, 3}},
        {"let go after right", {}, 2, {0, 0}},
        {"left, mid-step", L, 8, {9, 9, 9, 9, 5, 5, 5, 5}},
        {"up alone keeps the pattern", Held({dx::isUp}), 1, {5}},
        {"let go after left", {}, 1, {5}},
        {"down alone is standing", Held({dx::isDown}), 1, {5}},
    };
    for (const Phase& ph : phases) {
        SCOPED_TRACE(ph.what);
        for (int i = 0; i < ph.frames; ++i) {
            Frame(ph.held);
            EXPECT_EQ(p->DrawImageIndex(), ph.patterns[static_cast<std::size_t>(i)])
                << "frame " << i;
        }
    }
    // Both held: both rules run, right first, so AnimTick advances twice a
    // frame and the picture stays in the left range.
    const int tick = p->AnimTick;
    ASSERT_LE(tick, 3);
    Frame(Held({dx::isRight, dx::isLeft}));
    EXPECT_EQ(p->AnimTick, tick + 2);
    for (int i = 0; i < 12; ++i) {
        EXPECT_GE(p->DrawImageIndex(), 5);
        Frame(Held({dx::isRight, dx::isLeft}));
    }
}

TEST_F(GameTest, TilesAreDrawnOverThePlayer) {
    // An opaque 32 x 32 block ("W2") drawn across the walker's body; its line
    // lies in view but away from the walker.
    const MapLine block{500, 1300, 532, 1300, 150, 1240, 17};
    random.Queue = {0, 0}; // no item opens a slot
    StartGame(std::vector<MapLine>{FlatFloor, block});
    Frames(30);
    TPlayerSprite* p = player();
    ASSERT_NE(p, nullptr);
    const int px = static_cast<int>(p->X);
    const int py = static_cast<int>(p->Y);
    const auto& walker = form().BSpr.Items[0];
    const auto& tile = form().PSpr.Items[17];
    const int tileX = 150 - Games::CameraX;
    const int tileY = 1240 - Games::CameraY;

    int covered = 0;
    int shown = 0;
    for (int y = 0; y < 97; ++y) {
        for (int x = 0; x < 72; ++x) {
            const std::uint16_t w = walker.PicturePixel(x, y); // pattern 0
            if (w == 0) {
                continue; // the walker's key colour
            }
            const int sx = px + x;
            const int sy = py + y;
            const bool underTile = sx >= tileX && sx < tileX + 32 && sy >= tileY && sy < tileY + 32;
            if (underTile) {
                const std::uint16_t t = tile.PicturePixel(sx - tileX, sy - tileY);
                if (t != w) {
                    ASSERT_EQ(backBuffer().Pixel(sx, sy), t) << sx << "," << sy;
                    ++covered;
                }
            } else if (sy < 480 - 40) { // clear of the floor's row
                ASSERT_EQ(backBuffer().Pixel(sx, sy), w) << sx << "," << sy;
                ++shown;
            }
        }
    }
    EXPECT_GT(covered, 50);
    EXPECT_GT(shown, 50);
}

TEST_F(GameTest, AMapThatCannotBeReadShowsTheErrorAndFramesDrawOnlyTheText) {
    // Records far off the view, one more than the line table holds.
    std::vector<MapLine> oversized;
    for (int i = 0; i < 2002; ++i) {
        oversized.push_back({9000 + i, 9000, 9001 + i, 9000, 9000, 9000, 0});
    }
    struct Case {
        const char* what;
        std::optional<std::vector<MapLine>> map;
        bool directory;
        const char* error;
        int lines;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false, "File not found", 0},
        {"a directory", std::nullopt, true, "File access denied", 0},
        {"oversized", oversized, false, "Range check error", 2001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        if (c.directory) {
            std::filesystem::create_directory("123.map");
        }
        StartGame(c.map);
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
        ASSERT_NE(Games::GameEngine, nullptr);
        EXPECT_EQ(engine().LineCount, c.lines);
        // The rest of the set-up is skipped: no platforms, items or player.
        EXPECT_EQ(engine().MoverCount, 0);
        EXPECT_EQ(engine().WalkSpeed, 0);
        EXPECT_EQ(form().DXSpriteEngine.Engine()->AllCount(), 0);
        EXPECT_TRUE(random.Calls.empty());
        Frames(3, Held({dx::isRight}));
        EXPECT_EQ(Differences(backBuffer(), *TextOnly("0")), 0);
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(GameTest, TileIndicesOutsideTheListAndFarTilesDrawNothing) {
    // Lines in view whose tile index or position is hostile.
    const std::vector<MapLine> map = {FlatFloor,
                                      {100, 1200, 140, 1200, 100, 1000, 26},
                                      {100, 1200, 140, 1200, 100, 1000, -1},
                                      {100, 1200, 140, 1200, 100, 1000, INT_MAX},
                                      {100, 1200, 140, 1200, INT_MAX, INT_MIN, 17},
                                      {100, 1200, 140, 1200, INT_MIN, INT_MAX, 17}};
    StartGame(map);
    Frames(5);
    EXPECT_TRUE(errors.empty());
    // Nothing but the walker and the text in the picture: the tiles at
    // (100, 1000) would show at y 148.
    for (int y = 100; y < 200; ++y) {
        for (int x = 250; x < 640; ++x) {
            ASSERT_EQ(backBuffer().Pixel(x, y), 0) << x << "," << y;
        }
    }
}

TEST_F(GameTest, ATickThatCannotDrawChangesNothing) {
    StartGame(std::vector<MapLine>{FlatFloor}, /*makeSurface=*/false);
    TPlayerSprite* p = player();
    ASSERT_NE(p, nullptr);
    backBuffer().Fill(0x1234);
    const auto before = Snapshot(backBuffer());
    const auto callsBefore = random.Calls.size();
    for (int i = 0; i < 3; ++i) {
        Frame(Held({dx::isRight}));
    }
    EXPECT_EQ(engine().WalkerX, 160);
    EXPECT_EQ(engine().WalkerY, 1206);
    EXPECT_FALSE(engine().RightKey);
    EXPECT_EQ(Games::CameraX, 0);
    EXPECT_EQ(Games::CameraY, 0);
    EXPECT_EQ(p->X, 0);
    EXPECT_EQ(p->Y, 0);
    EXPECT_TRUE(form().DXInput.States.Empty()); // input not even read
    EXPECT_EQ(random.Calls.size(), callsBefore);
    EXPECT_TRUE(Snapshot(backBuffer()) == before);

    // Once the surface is made, frames run.
    form().DXDraw.Initialize();
    Frame();
    EXPECT_EQ(engine().WalkerY, 1210);
}

TEST_F(GameTest, EscEndsTheMessageLoop) {
    StartGame(std::vector<MapLine>{FlatFloor});
    PushKey(SDL_SCANCODE_ESCAPE, KMOD_NONE, form().WindowID());
    app->Run(form()); // returns once the window is closed
    EXPECT_TRUE(form().Closed());
    EXPECT_FALSE(form().DXDraw.Initialized()); // released on the way out
    EXPECT_FALSE(form().DXTimer.Enabled());
}

TEST_F(GameTest, AltEnterTogglesFullScreenWhateverElseIsHeld) {
    StartGame(std::vector<MapLine>{FlatFloor});
    form().SetBounds(300, 250, 640, 480);
    const dx::TFormPlacement windowed = form().Placement();
    EXPECT_EQ(form().DXDraw.Cursor(), dx::crNone); // hidden from the start

    struct Case {
        const char* what;
        Uint16 mod;
        bool toggles;
    };
    const Case cases[] = {
        {"Enter alone", KMOD_NONE, false},
        {"Ctrl+Enter", KMOD_LCTRL, false},
        {"Shift+Enter", KMOD_LSHIFT, false},
        {"Alt+Enter", KMOD_LALT, true},
        {"Ctrl+Alt+Enter", KMOD_LALT | KMOD_LCTRL, true},
        {"Shift+Alt+Enter", KMOD_RALT | KMOD_LSHIFT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PushKey(SDL_SCANCODE_RETURN, c.mod, form().WindowID());
        ASSERT_TRUE(app->ProcessMessages(form()));
        ASSERT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(form().DXDraw.Options.Contains(dx::doFullScreen), c.toggles);
        if (!c.toggles) {
            EXPECT_EQ(form().BorderStyle(), dx::bsSizeable);
            continue;
        }
        EXPECT_EQ(form().BorderStyle(), dx::bsNone);
        EXPECT_EQ(form().DXDraw.Cursor(), dx::crNone);
        EXPECT_TRUE(form().DXDraw.Initialized());
        EXPECT_TRUE(form().DXTimer.Enabled());

        // And back: the stored placement, a sizeable border, the arrow.
        PushKey(SDL_SCANCODE_RETURN, c.mod, form().WindowID());
        ASSERT_TRUE(app->ProcessMessages(form()));
        EXPECT_FALSE(form().DXDraw.Options.Contains(dx::doFullScreen));
        EXPECT_EQ(form().Placement(), windowed);
        EXPECT_EQ(form().BorderStyle(), dx::bsSizeable);
        EXPECT_EQ(form().DXDraw.Cursor(), dx::crDefault);
        EXPECT_TRUE(form().DXDraw.Initialized());
        EXPECT_TRUE(form().DXTimer.Enabled());
    }
    // Frames still run after the switches.
    const int y = engine().WalkerY;
    Frame();
    EXPECT_NE(engine().WalkerY, y);
}

TEST_F(GameTest, SetUpGivesTheWindowItsStoredSettingsAndTheEngineItsValues) {
    StartGame(std::vector<MapLine>{FlatFloor});
    EXPECT_EQ(form().Caption(), "Pellory");
    EXPECT_EQ(form().DXDraw.SurfaceWidth(), 640);
    EXPECT_EQ(form().DXDraw.SurfaceHeight(), 480);
    EXPECT_FALSE(form().DXDraw.Options.Contains(dx::doFullScreen));
    EXPECT_EQ(engine().VerticalStep, 4);
    EXPECT_EQ(engine().WalkSpeed, 5);
    EXPECT_EQ(engine().ViewWidth, 640);
    EXPECT_EQ(engine().ViewHeight, 480);
    EXPECT_EQ(engine().LevelWidth, 2032);
    EXPECT_EQ(engine().LevelHeight, 1300);
    // A one-line map has no lines 179 and 180: no platforms to move.
    EXPECT_EQ(engine().MoverCount, 0);
    TPlayerSprite* p = player();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Z, -1);
    EXPECT_EQ(p->Width, 72);
    EXPECT_EQ(p->Height, 97);
    EXPECT_EQ(p->Image, &form().BSpr.Items[0]);
    // The player comes last, after every item.
    EXPECT_EQ(form().DXSpriteEngine.Engine()->Children().back().get(), p);
}

TEST_F(GameTest, TheTwoPlatformsMoveLines179And180) {
    std::vector<MapLine> map;
    for (int i = 0; i < 181; ++i) {
        map.push_back({i * 32, 1300, i * 32 + 32, 1300, i * 32, 1300, 0});
    }
    StartGame(map);
    ASSERT_EQ(engine().MoverCount, 2);
    const CMovingObjects& lift = *engine().GetMover(0);
    const CMovingObjects& elevator = *engine().GetMover(1);
    EXPECT_EQ(lift.LineIndex, 179);
    EXPECT_EQ(lift.MoveX, 2);
    EXPECT_EQ(lift.MoveY, 3);
    EXPECT_EQ(lift.RangeX, 300);
    EXPECT_EQ(lift.RangeY, 380);
    EXPECT_FALSE(lift.AutoStart);
    EXPECT_FALSE(lift.YFollowsMove);
    EXPECT_EQ(elevator.LineIndex, 180);
    EXPECT_EQ(elevator.MoveX, 0);
    EXPECT_EQ(elevator.MoveY, 3);
    EXPECT_EQ(elevator.RangeX, 0);
    EXPECT_EQ(elevator.RangeY, 120);
    EXPECT_TRUE(elevator.AutoStart);
    EXPECT_TRUE(elevator.YFollowsMove);
    // The elevator runs from the first frame, down first; the lift waits.
    Frame();
    EXPECT_EQ(engine().GetLine(180)->Y1, 1303);
    EXPECT_EQ(engine().GetLine(180)->TileY, 1303);
    EXPECT_EQ(engine().GetLine(179)->Y1, 1300);
}

namespace {

void PushWindowEvent(Uint32 windowID, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowID;
    e.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushKeyEvent(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint32 windowID) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = windowID;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

} // namespace

// The pause while the application is inactive holds from the start: until the
// window first gets the focus, the loop runs no frame at all.
TEST_F(GameTest, NoFrameRunsBeforeTheWindowFirstGetsTheFocus) {
    StartGame(std::vector<MapLine>{FlatFloor});
    backBuffer().Fill(0x1234);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(app->ProcessMessages(form()));
        app->Idle(form());
    }
    EXPECT_FALSE(form().Active());
    EXPECT_EQ(engine().WalkerY, 1206);
    EXPECT_EQ(backBuffer().Pixel(600, 400), 0x1234);

    PushWindowEvent(form().WindowID(), SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(app->ProcessMessages(form()));
    app->Idle(form());
    EXPECT_TRUE(form().Active());
    EXPECT_EQ(engine().WalkerY, 1210);
    EXPECT_EQ(backBuffer().Pixel(600, 400), 0);
}

// The letter bindings follow the layout: on a Dvorak keyboard the key that
// types "l" (the P key's place) walks right and the L key's place (which types
// "n") does not. Keys arrive as events, the frame reads the states itself.
TEST_F(GameTest, LetterBindingsFollowTheCharacterTheKeyTypes) {
    StartGame(std::vector<MapLine>{FlatFloor});
    const Uint32 id = form().WindowID();
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(app->ProcessMessages(form()));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            form().DXTimerTimer(16);
        }
    };
    frames(40); // landed
    ASSERT_EQ(engine().WalkerX, 160);

    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_L, SDLK_n, id);
    ASSERT_TRUE(app->ProcessMessages(form()));
    frames(10);
    EXPECT_EQ(engine().WalkerX, 160) << "the L key's place types n here";
    EXPECT_FALSE(form().DXInput.States.Contains(dx::isRight));
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_L, SDLK_n, id);

    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_l, id);
    ASSERT_TRUE(app->ProcessMessages(form()));
    frames(10);
    EXPECT_TRUE(form().DXInput.States.Contains(dx::isRight));
    EXPECT_GT(engine().WalkerX, 160 + 5 * 8);
    const std::int32_t walked = engine().WalkerX;

    // Released by its place, whatever it types by then; the focus leaving
    // lets go of every key as well.
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_P, SDLK_r, id);
    ASSERT_TRUE(app->ProcessMessages(form()));
    frames(3);
    EXPECT_TRUE(form().DXInput.States.Empty());
    const std::int32_t stopped = engine().WalkerX;
    EXPECT_LE(stopped - walked, 5); // the one frame of input lag
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_l, id);
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(app->ProcessMessages(form()));
    frames(3);
    EXPECT_TRUE(form().DXInput.States.Empty());
    EXPECT_EQ(engine().WalkerX, stopped);

    // On a Russian layout the L key types "д": no Latin letter there, so the
    // key walks right by its place.
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_L, 0x0434, id);
    ASSERT_TRUE(app->ProcessMessages(form()));
    frames(10);
    EXPECT_TRUE(form().DXInput.States.Contains(dx::isRight));
    EXPECT_GT(engine().WalkerX, stopped + 5 * 8);
}

// A pad plugged in while the game runs steers the walker through the event
// loop and the frame: the left stick walks, the south button jumps. (SDL
// maps a virtual "game controller" as a standard pad: south is its button 0,
// the left stick its axes 0 and 1.)
TEST_F(GameTest, APadPluggedInWhilePlayingWalksAndJumps) {
    StartGame(std::vector<MapLine>{FlatFloor});
    const Uint32 id = form().WindowID();
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(app->ProcessMessages(form()));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            form().DXTimerTimer(16);
        }
    };
    frames(40); // landed
    ASSERT_EQ(engine().WalkerY, 1300);

    // SDL drops pad input while none of its windows has the keyboard focus,
    // which the dummy video driver never gives.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    struct ResetHint {
        ~ResetHint() { SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS); }
    } resetHint;
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(app->ProcessMessages(form()));
    ASSERT_TRUE(form().DXInput.GamepadMapped());

    SDL_JoystickSetVirtualAxis(pad, 0, 32767);
    frames(10);
    EXPECT_GT(engine().WalkerX, 160 + 5 * 8);
    SDL_JoystickSetVirtualAxis(pad, 0, 0);
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    frames(5);
    EXPECT_LT(engine().WalkerY, 1300 - 10) << "the south button jumps";
    SDL_JoystickSetVirtualButton(pad, 0, SDL_RELEASED);

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    ASSERT_TRUE(app->ProcessMessages(form()));
    EXPECT_FALSE(form().DXInput.JoystickAttached());
}

// Among sprites of one depth the later-created is drawn behind: the player
// (depth -1) covers every dot of a burst, those of depth -1 included, in every
// frame of it. Only the burst item's own picture (depth 0) and the text lie
// over the walker.
TEST_F(GameTest, ThePlayerIsDrawnInFrontOfEveryBurstDot) {
    random.Queue = {0, 15, /*kind, idle frame*/ 0, 0};
    // Slow dots close around the walker, all at the player's depth.
    for (int i = 0; i < 61; ++i) {
        random.Queue.insert(random.Queue.end(), {0, (i * 59) % 360, 0, i % 3});
    }
    random.Queue.insert(random.Queue.end(), 61, 1);
    StartGame(std::vector<MapLine>{FlatFloor, {3000, 1300, 3005, 1300, 150, 1300, 0}});
    Games::TBallSprite* item = Sprites<Games::TBallSprite>().at(0);
    while (item->Collisioned) {
        Frame();
        ASSERT_LT(engine().WalkerY, 1300) << "the falling walker should meet the item";
    }
    ASSERT_TRUE(random.Queue.empty());
    TPlayerSprite* p = player();
    ASSERT_NE(p, nullptr);
    const auto& walker = form().BSpr.Items[0];
    int dotsUnderWalker = 0;
    for (int f = 0; f < 60; ++f) {
        Frame();
        const int px = static_cast<int>(p->X);
        const int py = static_cast<int>(p->Y);
        const dx::TRect pattern = walker.PatternRect(p->DrawImageIndex());
        const int itemX = static_cast<int>(item->X) + 9;
        const int itemY = static_cast<int>(item->Y) + 9;
        auto opaqueWalker = [&](int sx, int sy) {
            const int x = sx - px;
            const int y = sy - py;
            return x >= 0 && y >= 0 && x < 72 && y < 97 &&
                   walker.PicturePixel(pattern.Left + x, pattern.Top + y) != 0;
        };
        for (const dx::TBatchImage* dot : item->ParticleSprites) {
            const int dx0 = static_cast<int>(dot->X) - 2;
            const int dy0 = static_cast<int>(dot->Y) - 2;
            bool under = false;
            for (int y = 0; y < 5 && !under; ++y) {
                for (int x = 0; x < 5 && !under; ++x) {
                    under = dot->Image->PicturePixel(x, y) != dx::ColorTo565(dx::clWhite) &&
                            opaqueWalker(dx0 + x, dy0 + y);
                }
            }
            dotsUnderWalker += under;
        }
        for (int y = 0; y < 97; ++y) {
            for (int x = 0; x < 72; ++x) {
                const int sx = px + x;
                const int sy = py + y;
                const bool itemPicture =
                    sx >= itemX && sx < itemX + 5 && sy >= itemY && sy < itemY + 5;
                const bool text = sx < TextArea.Right && sy < TextArea.Bottom;
                if (!opaqueWalker(sx, sy) || itemPicture || text) {
                    continue;
                }
                ASSERT_EQ(backBuffer().Pixel(sx, sy),
                          walker.PicturePixel(pattern.Left + x, pattern.Top + y))
                    << "frame " << f << " at " << sx << "," << sy;
            }
        }
    }
    EXPECT_GT(dotsUnderWalker, 100) << "the dots should cross the walker's figure";
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The application shell and the drawing surface's life on the dummy video driver.
#include "dxclass.h"
#include "dxdraws.h"
#include "dxinput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace dx;

namespace {

// A small game window in the shape the game uses.
class TTestForm : public TDXForm {
public:
    // The handlers catch `this`, so the form must stay at its address. The timer is switched on
    // once the surface has been made and off when it is finalized, which ties the frames to the
    // surface's life.
    TTestForm() {
        SetCaption("Test");
        DXDraw.OnInitializing = [this] { events.push_back("initializing"); };
        DXDraw.OnInitialize = [this] {
            events.push_back("initialize");
            DXTimer.SetEnabled(true);
        };
        DXDraw.OnFinalize = [this] {
            events.push_back("finalize");
            DXTimer.SetEnabled(false);
        };
        DXTimer.SetClock(clock);
        DXTimer.OnTimer = [this](int) {
            // Counted before the CanDraw test, so a tick without a surface still adds one but
            // draws nothing and skips frameAction.
            ++frames;
            if (!DXDraw.CanDraw()) {
                return;
            }
            // Full red in RGB565, the top five bits. Its two bytes differ, 0xF8 and 0x00, so Fill
            // stores 16-bit pixels row by row instead of using memset.
            DXDraw.Surface().Fill(0xF800);
            DXDraw.Flip();
            if (frameAction) {
                frameAction();
            }
        };
        OnKeyDown = [this](Word& key, TShiftState shift) {
            // Recorded before keyAction runs, so a key whose action throws still appears in keys.
            // The action gets a copy of the key and cannot change the caller's.
            keys.push_back({key, shift});
            if (keyAction) {
                keyAction(key, shift);
            }
        };
    }
    TDXDraw DXDraw{this};
    TDXTimer DXTimer{this};
    TManualClock clock;
    std::vector<std::string> events;
    std::vector<std::pair<Word, TShiftState>> keys;
    std::function<void()> frameAction;
    std::function<void(Word, TShiftState)> keyAction;
    int frames = 0;
};

struct AppRig {
    TApplication app;
    std::vector<std::string> errors;
    AppRig() {
        app.ErrorBox = [this](const std::string& m) { errors.push_back(m); };
    }
};

// Queues a key-down with no key-up after it. SDLK_UNKNOWN stands for the keycode the current
// layout gives the scancode. When the push fails, the ASSERT ends only this function, not the test
// that called it.
void PushKey(SDL_Scancode sc, Uint16 mod, Uint32 windowID,
             SDL_Keycode sym = SDLK_UNKNOWN /* the default layout's */) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowID;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym != SDLK_UNKNOWN ? sym : SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

} // namespace

TEST(Surface, EventsFireInOrderAroundMakingAndReleasing) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    EXPECT_FALSE(form.DXDraw.CanDraw());
    form.Show();
    EXPECT_TRUE(form.DXDraw.Initialized());
    EXPECT_TRUE(form.DXDraw.CanDraw());
    form.DXDraw.Initialize(); // remaking releases first
    form.DXDraw.Finalize();
    form.DXDraw.Finalize(); // only a made surface fires OnFinalize
    // Show makes the first pair, Initialize adds finalize and a second pair, the first Finalize
    // adds the last entry and the second adds none: six in all.
    EXPECT_EQ(form.events, (std::vector<std::string>{"initializing", "initialize", "finalize",
                                                     "initializing", "initialize", "finalize"}));
    EXPECT_FALSE(form.DXDraw.CanDraw());
    EXPECT_TRUE(rig.errors.empty());
}

TEST(Surface, OffScreenSurfaceNeedsNoWindow) {
    TDXDraw draw;
    int made = 0;
    draw.OnInitialize = [&] { ++made; };
    draw.Initialize();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(draw.CanDraw());
    draw.Surface().Fill(1);
    draw.Flip(); // nothing to show, nothing to fail
    EXPECT_EQ(draw.Surface().Pixel(0, 0), 1);
}

// The picture keeps its shape in any window size: stretched and centred.
TEST(Presentation, ResizedWindowKeepsTheRatio) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    form.Show();
    form.DXDraw.Flip();
    EXPECT_EQ(form.DXDraw.PresentRect(), (TRect{0, 0, 640, 480}));
    form.SetBounds(10, 10, 1000, 500);
    form.DXDraw.Flip();
    // The 640 x 480 picture could grow by 1000 / 640 = 1.56 across but only by 500 / 480 = 1.04
    // down, and the smaller factor wins. The width becomes about 666.7, leaving 166.7 on each
    // side: edges at 167 and 833.
    EXPECT_EQ(form.DXDraw.PresentRect(), (TRect{167, 0, 833, 500}));
}

namespace {

// What the window shows, as RGB565: read from its surface, where the
// picture goes straight in, else from its renderer.
std::vector<std::uint16_t> Shown(TTestForm& form, int w, int h) {
    std::vector<std::uint16_t> out(static_cast<std::size_t>(w) * h);
    if (SDL_Renderer* r = SDL_GetRenderer(form.Handle())) {
        EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB565, out.data(), w * 2), 0)
            << SDL_GetError();
        return out;
    }
    SDL_Surface* shown = SDL_GetWindowSurface(form.Handle());
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(shown->w, w);
    EXPECT_EQ(shown->h, h);
    EXPECT_EQ(SDL_ConvertPixels(w, h, shown->format->format, shown->pixels, shown->pitch,
                                SDL_PIXELFORMAT_RGB565, out.data(), w * 2),
              0)
        << SDL_GetError();
    return out;
}

// A frame of a few colours no two rows or columns repeat.
void DrawPattern(TDirectDrawSurface& s, int seed) {
    for (int y = 0; y < s.Height(); ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(s.Pixels()) +
                                                     y * s.Pitch());
        for (int x = 0; x < s.Width(); ++x) {
            row[x] = static_cast<std::uint16_t>((x * 31 + y * 2047 + seed * 977) & 0xFFFF);
        }
    }
}

bool HoldsPattern(const TDirectDrawSurface& s, int seed) {
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (s.Pixel(x, y) !=
                static_cast<std::uint16_t>((x * 31 + y * 2047 + seed * 977) & 0xFFFF)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// The window shows the back buffer pixel for pixel, frame after frame, and
// the back buffer stays readable after each present, after the renderer is
// remade and after the surface is released, wherever its pixels live.
TEST(Presentation, TheWindowShowsTheBackBufferWhichStaysReadable) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    form.Show();
    TDirectDrawSurface& back = form.DXDraw.Surface();
    // The dummy driver's window has 32 bits a pixel: the picture goes
    // straight into its surface, with no renderer of the window's own.
    EXPECT_EQ(SDL_GetRenderer(form.Handle()), nullptr);
    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        DrawPattern(back, seed);
        form.DXDraw.Flip();
        EXPECT_TRUE(HoldsPattern(back, seed));
        const auto shown = Shown(form, 640, 480);
        int differ = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                differ += shown[static_cast<std::size_t>(y) * 640 + x] != back.Pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differ, 0);
    }
    // Frames that change a few rows, or none, show just as whole ones do.
    auto showsTheBackBuffer = [&] {
        const auto shown = Shown(form, 640, 480);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (shown[static_cast<std::size_t>(y) * 640 + x] != back.Pixel(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    for (int y : {0, 200, 201, 479}) {
        back.Pixels()[static_cast<std::ptrdiff_t>(y) * back.Pitch() / 2 + 320] ^= 0xFFFF;
        form.DXDraw.Flip();
        EXPECT_TRUE(showsTheBackBuffer()) << "row " << y;
    }
    form.DXDraw.Flip();
    EXPECT_TRUE(showsTheBackBuffer()) << "an unchanged frame";
    form.DXDraw.Repaint();
    EXPECT_TRUE(showsTheBackBuffer()) << "repainted";
    DrawPattern(back, 3);
    form.DXDraw.SurfaceLost();
    ASSERT_TRUE(form.DXDraw.CanDraw());
    EXPECT_TRUE(HoldsPattern(back, 3));
    form.DXDraw.Flip();
    EXPECT_EQ(Shown(form, 640, 480)[641], back.Pixel(1, 1));
    form.DXDraw.Finalize();
    EXPECT_FALSE(back.PixelsLent());
    EXPECT_TRUE(HoldsPattern(back, 3));
}

// A window wider than the picture's ratio: black bars left and right, cleared
// again after each frame, the picture stretched between them.
TEST(Presentation, LetterboxBarsStayBlack) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    form.Show();
    form.SetBounds(10, 10, 1000, 500);
    for (int frame = 0; frame < 2; ++frame) {
        form.DXDraw.Surface().Fill(0xFFFF);
        form.DXDraw.Flip();
        ASSERT_EQ(form.DXDraw.PresentRect(), (TRect{167, 0, 833, 500}));
        const auto shown = Shown(form, 1000, 500);
        for (int y : {0, 250, 499}) {
            EXPECT_EQ(shown[static_cast<std::size_t>(y) * 1000 + 0], 0);
            EXPECT_EQ(shown[static_cast<std::size_t>(y) * 1000 + 166], 0);
            EXPECT_EQ(shown[static_cast<std::size_t>(y) * 1000 + 500], 0xFFFF);
            EXPECT_EQ(shown[static_cast<std::size_t>(y) * 1000 + 999], 0);
        }
    }
}

// The full-screen switch: store, border off, desktop full screen; back again
// restores the stored placement and border.
TEST(Presentation, FullScreenAndBackRestoresThePlacement) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    form.Show();
    form.SetBounds(50, 60, 700, 500);
    const TFormPlacement before = form.Placement();

    // The surface is released before the window changes and made again after them. StoreWindow
    // comes before the border goes and full screen starts, so that it records the 700 x 500
    // window.
    form.DXDraw.Finalize();
    form.StoreWindow();
    form.DXDraw.SetCursor(crNone);
    form.SetBorderStyle(bsNone);
    form.DXDraw.Options += doFullScreen;
    form.DXDraw.Initialize();
    EXPECT_NE(SDL_GetWindowFlags(form.Handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_TRUE(form.DXDraw.CanDraw());

    form.DXDraw.Finalize();
    form.RestoreWindow();
    form.DXDraw.SetCursor(crDefault);
    form.SetBorderStyle(bsSizeable);
    form.DXDraw.Options -= doFullScreen;
    form.DXDraw.Initialize();
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so finding it clear rules out both kinds of
    // full screen.
    EXPECT_EQ(SDL_GetWindowFlags(form.Handle()) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(form.Placement(), before);
    int w = 0, h = 0;
    SDL_GetWindowSize(form.Handle(), &w, &h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(SDL_GetWindowFlags(form.Handle()) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_EQ(form.DXDraw.Cursor(), crDefault);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(Application, KeyDownCarriesTheVirtualKeyAndModifiers) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    form.Show();
    const Uint32 id = form.WindowID();
    PushKey(SDL_SCANCODE_ESCAPE, KMOD_NONE, id);
    PushKey(SDL_SCANCODE_RETURN, KMOD_LALT, id);
    PushKey(SDL_SCANCODE_KP_ENTER, KMOD_LCTRL | KMOD_RALT, id);
    PushKey(SDL_SCANCODE_RETURN, KMOD_LSHIFT, id);
    // One call drains all four events, in the order they were pushed. Left and right modifiers end
    // up the same: left Ctrl with right Alt gives ssAlt and ssCtrl.
    rig.app.ProcessMessages(form);
    ASSERT_EQ(form.keys.size(), 4u);
    EXPECT_EQ(form.keys[0].first, 27);
    EXPECT_TRUE(form.keys[0].second.Empty());
    EXPECT_EQ(form.keys[1].first, 13);
    EXPECT_EQ(form.keys[1].second, TShiftState{ssAlt});
    EXPECT_EQ(form.keys[2].first, 13);
    EXPECT_EQ(form.keys[2].second, (TShiftState{ssAlt, ssCtrl}));
    EXPECT_EQ(form.keys[3].second, TShiftState{ssShift});
}

// Letters follow the active layout (the event's keycode), every other key its
// place (the scancode): the layouts below are simulated by events whose
// keycode and scancode differ, as SDL reports them on such a keyboard. A
// letter's place typing no ASCII character (Cyrillic, Greek) is its letter.
TEST(Application, KeyDownLettersFollowTheLayoutOtherKeysThePlace) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    form.Show();
    const Uint32 id = form.WindowID();
    // SDLK_l on the P place is a letter, so the keycode decides: 'L'. 0x0434 on the L place is
    // beyond ASCII, so the place decides: 'L' again. A comma on the W place is ASCII but no
    // letter, so nothing is sent. The left arrow ignores even a letter keycode, SDLK_h.
    struct Case {
        const char* what;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        int expected; // 0: no key-down reaches the form
    } cases[] = {
        {"Dvorak L (on the P key)", SDL_SCANCODE_P, SDLK_l, 'L'},
        {"Dvorak N (on the L key)", SDL_SCANCODE_L, SDLK_n, 'N'},
        {"AZERTY A (on the Q key)", SDL_SCANCODE_Q, SDLK_a, 'A'},
        {"AZERTY M (on the semicolon key)", SDL_SCANCODE_SEMICOLON, SDLK_m, 'M'},
        {"Dvorak comma (on the W key) is no W", SDL_SCANCODE_W, SDLK_COMMA, 0},
        {"Russian: the L place types д", SDL_SCANCODE_L, 0x0434, 'L'},
        {"Greek: the Z place types ζ", SDL_SCANCODE_Z, 0x03B6, 'Z'},
        {"Russian: х on the [ place is [", SDL_SCANCODE_LEFTBRACKET, 0x0445, vk::OemLeftBracket},
        {"Russian: 1 stays 1", SDL_SCANCODE_1, SDLK_1, '1'},
        {"Esc by place", SDL_SCANCODE_ESCAPE, SDLK_UNKNOWN, 27},
        {"Left arrow by place", SDL_SCANCODE_LEFT, SDLK_h, vk::Left},
        {"keypad 4 by place", SDL_SCANCODE_KP_4, SDLK_LEFT, vk::Numpad(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.keys.clear();
        PushKey(c.scancode, KMOD_NONE, id, c.sym);
        rig.app.ProcessMessages(form);
        if (c.expected == 0) {
            EXPECT_TRUE(form.keys.empty());
        } else {
            ASSERT_EQ(form.keys.size(), 1u);
            EXPECT_EQ(form.keys[0].first, c.expected);
        }
    }
}

// An error raised by a key or a frame goes to the error box; the program
// carries on with the next event or frame.
TEST(Application, ErrorsGoToTheErrorBoxAndTheLoopCarriesOn) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    form.Show();
    form.keyAction = [](Word key, TShiftState) {
        if (key == 'B') {
            throw std::runtime_error("key failed");
        }
    };
    PushKey(SDL_SCANCODE_B, KMOD_NONE, form.WindowID());
    PushKey(SDL_SCANCODE_C, KMOD_NONE, form.WindowID());
    // True while the form stays open. The exception is caught for each event inside the call, so C
    // is still handled after B.
    EXPECT_TRUE(rig.app.ProcessMessages(form));
    EXPECT_EQ(rig.errors, (std::vector<std::string>{"key failed"}));
    EXPECT_EQ(form.keys.size(), 2u) << "the event after the failing one is still handled";

    int calls = 0;
    form.frameAction = [&] {
        if (++calls == 1) {
            throw std::out_of_range("List index out of bounds (26)");
        }
    };
    // Each Idle runs one frame here. The first throws from frameAction, after the count, and the
    // second finishes, so frames reaches 2 with a single new error.
    rig.app.Idle(form);
    rig.app.Idle(form);
    EXPECT_EQ(form.frames, 2);
    EXPECT_EQ(rig.errors.back(), "List index out of bounds (26)");
    EXPECT_EQ(rig.errors.size(), 2u);
}

TEST(Application, CreationErrorIsShownAndTheFormStays) {
    AppRig rig;
    struct TFailing : TTestForm {
        TFailing() {
            // Thrown from OnCreate, which CreateForm fires once the object is complete; a throw
            // from the constructor itself would leave no form to keep.
            OnCreate = [] { throw EDXError("File not found"); };
        }
    };
    TFailing* ref = nullptr;
    auto& form = rig.app.CreateForm<TFailing>(&ref);
    EXPECT_EQ(ref, &form);
    EXPECT_EQ(rig.app.MainForm(), &form);
    EXPECT_EQ(rig.errors, (std::vector<std::string>{"File not found"}));
}

// The whole loop: show, idle ticks until a frame closes the form, then the
// surface is released while the components still exist.
TEST(Application, RunTicksFramesUntilTheFormCloses) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    form.frameAction = [&] {
        // Frames 1 and 2 pass; the third closes the form from inside its own tick, and Run starts
        // no fourth.
        if (form.frames == 3) {
            form.Close();
        }
    };
    // Show is not called first: Run shows the form itself, which makes the surface and so starts
    // the timer.
    rig.app.Run();
    EXPECT_EQ(form.frames, 3);
    EXPECT_EQ(form.events, (std::vector<std::string>{"initializing", "initialize", "finalize"}));
    // OnFinalize has fired by now, yet the back buffer can still be read and holds the last
    // frame's fill.
    EXPECT_EQ(form.DXDraw.Surface().Pixel(0, 0), 0xF800);
    EXPECT_TRUE(rig.errors.empty());
}

TEST(Application, WindowCloseEndsTheLoop) {
    AppRig rig;
    auto& form = rig.app.CreateForm<TTestForm>();
    form.Show();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = form.WindowID();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    // The event carries the form's window ID; handling it marks the form closed, and the call
    // reports that with false.
    EXPECT_FALSE(rig.app.ProcessMessages(form));
    EXPECT_TRUE(form.Closed());
}

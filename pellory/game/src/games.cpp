// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its stored settings, the set-up of the level, the frame,
// the keys it answers and the switch between window and full screen.
#include "games.h"

#include "game_events.h"
#include "game_setup.h"
#include "game_sound.h"
#include "journey_game.h"
#include "keybindings.h"
#include "sheets.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>

namespace Games {

TForm1* Form1 = nullptr;
CEngine* GameEngine = nullptr;
std::string MapPath = pellory::DefaultMapName;
std::optional<TPoint> WalkerStart;
std::vector<pellory::FrameKeys> ReplayKeys;
std::size_t ReplayNext = 0;
std::int32_t CameraX = 0;
std::int32_t CameraY = 0;
std::array<TPoint, ItemSlotCount> ItemSlots{};
std::int32_t StatusS = 0;
std::int32_t StatusH = 0;
long double StatusA = 0;
bool JourneyMode = false;
std::string JourneyFolder;
std::string JourneyProgressFile;
std::optional<int> JourneyLevel;

namespace {

// The engine lives until the program ends; this only lets a test (or the
// end of the process) give its memory back.
std::unique_ptr<CEngine>& EngineHolder() {
    static std::unique_ptr<CEngine> holder;
    return holder;
}

} // namespace

void ResetModuleState() {
    EngineHolder().reset();
    GameEngine = nullptr;
    Form1 = nullptr;
    CameraX = 0;
    CameraY = 0;
    MapPath = pellory::DefaultMapName;
    WalkerStart.reset();
    ReplayKeys.clear();
    ReplayNext = 0;
    ItemSlots.fill(TPoint{});
    StatusS = 0;
    StatusH = 0;
    StatusA = 0;
    JourneyMode = false;
    JourneyFolder.clear();
    JourneyProgressFile.clear();
    JourneyLevel.reset();
    SetGameEventListener({});
}

std::string ExtendedToText(long double Value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15Lg", Value);
    return text;
}

void LoadStoredData(TForm1& Form) {
    pellory::LoadBSpr(Form.BSpr);
    pellory::LoadPSpr(Form.PSpr);
    pellory::LoadTSpr(Form.TSpr);
    pellory::LoadJSpr(Form.JSpr);
    pellory::LoadDXInput(Form.DXInput);
}

// ---------------------------------------------------------------------------
// TForm1

TForm1::TForm1() {
    SetCaption("Pellory");
    SetBounds(223, 197, 640, 480);
    DXDraw.Options = {dx::doNoWindowChange, dx::doAllowReboot,  dx::doWaitVBlank,
                      dx::doStretch,        dx::doCenter,       dx::doFlip,
                      dx::doDirectX7Mode,   dx::doRetainedMode, dx::doHardware,
                      dx::doSelectDriver};
    DXDraw.AutoInitialize = true;
    DXTimer.Interval = 0;
    DXTimer.ActiveOnly = true;
    DXTimer.SetEnabled(true);
    LoadStoredData(*this);

    OnCreate = [this] { FormCreate(); };
    OnKeyDown = [this](dx::Word& Key, dx::TShiftState Shift) { FormKeyDown(Key, Shift); };
    DXTimer.OnTimer = [this](int LagCount) { DXTimerTimer(LagCount); };
    DXDraw.OnInitializing = [this] { DXDrawInitializing(); };
    DXDraw.OnInitialize = [this] { DXDrawInitialize(); };
    DXDraw.OnFinalize = [this] { DXDrawFinalize(); };
}

TForm1::~TForm1() {
    // The journey's sprites and records go before the components they use.
    Journey.reset();
    // The sprites die with the sprite engine; nothing may reach this window
    // through the module variable afterwards.
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::FormCreate() {
    DXDraw.SetCursor(dx::crNone);

    // Only a 256-colour display would use these; at 16 bits they are data.
    DXDraw.ColorTable = BSpr.Items.ColorTable;
    DXDraw.DefColorTable = BSpr.Items.ColorTable;
    DXDraw.UpdatePalette();

    if (JourneyMode) {
        Journey = std::make_unique<TJourney>(*this, JourneyFolder, JourneyProgressFile);
        Journey->Open(JourneyLevel);
        return;
    }
    SetUpLevel();
}

void TForm1::SetUpLevel(const std::vector<std::uint8_t>* MapBytes,
                        const std::function<void()>& PlaceJourneyItems) {
    EngineHolder() = std::make_unique<CEngine>();
    GameEngine = EngineHolder().get();
    CameraX = 0;
    CameraY = 0;
    pellory::PlaceWalkerAtStart(*GameEngine);
    if (WalkerStart) {
        GameEngine->WalkerX = WalkerStart->X;
        GameEngine->WalkerY = WalkerStart->Y;
    }

    // The map the program chose. A missing or unreadable map raises here, and
    // the window runs on with the text display alone. The error box shows the
    // game's own message; which file it was goes to stderr.
    try {
        if (MapBytes != nullptr) {
            GameEngine->LoadFromBytes(*MapBytes);
        } else {
            GameEngine->LoadFromFile(MapPath);
        }
    } catch (const std::exception& e) {
        std::error_code ec;
        const std::filesystem::path tried = std::filesystem::absolute(MapPath, ec);
        std::fprintf(stderr, "pellory: cannot play the map %s: %s\n",
                     (ec ? MapPath : tried.string()).c_str(), e.what());
        throw;
    }

    pellory::ConfigureEngine(*GameEngine);

    // The player's move steps the walker with the keys read in the frame
    // before, so a replay's first keys are set here, as if read before the
    // first frame, and each frame hands the input the keys of the next.
    ReplayNext = 0;
    if (!ReplayKeys.empty()) {
        pellory::HoldKeys(*GameEngine, ReplayKeys[0]);
        ReplayNext = 1;
    }

    if (PlaceJourneyItems) {
        PlaceJourneyItems();
    } else {
        PlaceItems();
    }

    auto* player = dx::CreateSprite<TPlayerSprite>(DXSpriteEngine.Engine());
    player->Image = &BSpr.Items[0];
    player->Z = -1;
    player->Width = player->Image->Width();
    player->Height = player->Image->Height();
}

void TForm1::RestartLevel() {
    DXSpriteEngine.Engine()->Clear();
    SetUpLevel();
}

bool TForm1::DrawFrame(int LagCount) {
    if (!DXDraw.CanDraw()) {
        return false;
    }
    if (GameSound != nullptr) {
        GameSound->NextFrame();
    }
    if (Journey) {
        Journey->DrawFrame(LagCount);
        return true;
    }
    InjectReplayKeys();
    DXInput.Update();
    DrawLevel(LagCount, true);
    DrawStatus();
    return true;
}

void TForm1::InjectReplayKeys() {
    if (ReplayNext != 0 && ReplayNext < ReplayKeys.size()) {
        DXInput.InjectStates(StatesOf(ReplayKeys[ReplayNext++]));
    }
}

void TForm1::DrawLevel(int LagCount, bool Move) {
    dx::TDirectDrawSurface& surface = DXDraw.Surface();
    surface.Fill(0);

    if (Move) {
        DXSpriteEngine.Dead();
        DXSpriteEngine.Move(LagCount);
    }
    DXSpriteEngine.Draw();

    // Tiles go over the sprites: their opaque pixels cover walker and items.
    if (GameEngine != nullptr) {
        const int tileCount = PSpr.Items.Count();
        for (std::int32_t i = 0; i < GameEngine->LineCount; ++i) {
            if (!GameEngine->IsNearView(i)) {
                continue;
            }
            const CLine* line = GameEngine->GetLine(i);
            // A tile index the list does not hold has no picture to draw.
            if (line->TileIndex < 0 || line->TileIndex >= tileCount) {
                continue;
            }
            // In 64 bits: a tile far across the plane from the camera lies
            // off the surface, it does not wrap onto it.
            const std::int64_t x = static_cast<std::int64_t>(line->TileX) - CameraX;
            const std::int64_t y = static_cast<std::int64_t>(line->TileY) - CameraY;
            constexpr std::int64_t lo = std::numeric_limits<int>::min();
            constexpr std::int64_t hi = std::numeric_limits<int>::max();
            if (x < lo || x > hi || y < lo || y > hi) {
                continue;
            }
            PSpr.Items[line->TileIndex].Draw(surface, static_cast<int>(x), static_cast<int>(y), 0);
        }
    }
}

void TForm1::DrawStatus() {
    dx::TCanvas& canvas = DXDraw.Surface().Canvas();
    canvas.Brush.Style = dx::bsClear;
    canvas.Font.Color = dx::RGB(255, 0, 0);
    canvas.Font.Size = 12;
    canvas.Font.Style += dx::fsBold;
    canvas.TextOut(10, 0, "FPS: " + std::to_string(DXTimer.FrameRate()));
    canvas.TextOut(10, 20, "S: " + std::to_string(StatusS));
    canvas.TextOut(10, 35, "H: " + std::to_string(StatusH));
    canvas.TextOut(10, 50, "A: " + ExtendedToText(StatusA));
    canvas.Release();
}

void TForm1::DXTimerTimer(int LagCount) {
    if (DrawFrame(LagCount)) {
        DXDraw.Flip();
    }
}

void TForm1::FormKeyDown(dx::Word& Key, dx::TShiftState Shift) {
    // M: sound off and on again (the original design bound nothing to it),
    // in the journey too.
    if (Key == 'M' && GameSound != nullptr) {
        GameSound->ToggleMute();
    }
    // Alt+Enter is the window's, in the journey too.
    const bool altEnter = Key == 13 && Shift.Contains(dx::ssAlt);
    if (Journey && !altEnter) {
        if (!Journey->KeyDown(Key) && Key == 27) {
            Close();
        }
        return;
    }
    if (Key == 27) {
        Close();
    }
    if (Key == 'R') {
        RestartLevel();
    }
    // Only Alt is looked at: Ctrl or Shift held as well changes nothing.
    if (Key == 13 && Shift.Contains(dx::ssAlt)) {
        ToggleFullScreen();
    }
}

void TForm1::ToggleFullScreen() {
    DXDraw.Finalize();
    if (DXDraw.Options.Contains(dx::doFullScreen)) {
        RestoreWindow();
        DXDraw.SetCursor(dx::crDefault);
        SetBorderStyle(dx::bsSizeable);
        DXDraw.Options -= dx::doFullScreen;
    } else {
        StoreWindow();
        DXDraw.SetCursor(dx::crNone);
        SetBorderStyle(dx::bsNone);
        DXDraw.Options += dx::doFullScreen;
    }
    DXDraw.Initialize();
}

void TForm1::DXDrawInitializing() {
    if (DXDraw.Options.Contains(dx::doFullScreen)) {
        SetBorderStyle(dx::bsNone);
        DXDraw.SetCursor(dx::crNone);
    }
}

void TForm1::DXDrawInitialize() {
    DXTimer.SetEnabled(true);
}

void TForm1::DXDrawFinalize() {
    DXTimer.SetEnabled(false);
}

} // namespace Games

// SPDX-License-Identifier: GPL-3.0-or-later
// Input states from key bindings and a virtual joystick.
#include "dxclass.h"
#include "dxinput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace dx;

namespace {

// A keyboard whose held keys the test sets.
struct FakeKeyboard {
    std::set<int> held;
    void Attach(TDXInput& input) {
        input.KeyboardSource = [this](int sc) { return held.count(sc) != 0; };
    }
};

TKeyAssignList SteeringKeys() {
    TKeyAssignList keys{};
    keys[isUp] = {'K', vk::Up, vk::Numpad(8)};
    keys[isLeft] = {'H', vk::Left, vk::Numpad(4)};
    keys[isButton2] = {'X', vk::Return, 0};
    return keys;
}

} // namespace

TEST(Keys, VirtualKeyCodesMapToScancodesAndBack) {
    struct Case {
        int vk;
        std::vector<int> scancodes;
    } cases[] = {
        {'K', {SDL_SCANCODE_K}},
        {'A', {SDL_SCANCODE_A}},
        {'0', {SDL_SCANCODE_0}},
        {'9', {SDL_SCANCODE_9}},
        {vk::Up, {SDL_SCANCODE_UP}},
        {vk::Numpad(8), {SDL_SCANCODE_KP_8}},
        {vk::Numpad(0), {SDL_SCANCODE_KP_0}},
        {vk::Space, {SDL_SCANCODE_SPACE}},
        {vk::Return, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
        {vk::F(2), {SDL_SCANCODE_F2}},
        {vk::F(13), {SDL_SCANCODE_F13}},
        {vk::Escape, {SDL_SCANCODE_ESCAPE}},
        {0, {}},
        {0x07, {}},
        {-5, {}},
        {100000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        std::array<int, 2> sc{};
        const int n = VirtualKeyToScancodes(c.vk, sc);
        EXPECT_EQ(std::vector<int>(sc.begin(), sc.begin() + n), c.scancodes);
    }
    // Key-down events report the generic code of a key, as the original platform does.
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_ESCAPE), 27);
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_RETURN), 13);
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_KP_ENTER), 13);
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_RSHIFT), vk::Shift);
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_L), 'L');
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(ScancodeToVirtualKey(-1), 0);
    EXPECT_EQ(ScancodeToVirtualKey(SDL_NUM_SCANCODES), 0);
}

// Holding Up and K together is the same as holding either; releasing one
// keeps the state on while the other is held.
TEST(Keys, TwoKeysOnOneState) {
    TDXInput input;
    input.UseJoystick = false;
    input.KeyAssigns = SteeringKeys();
    FakeKeyboard kb;
    kb.Attach(input);

    struct Step {
        std::set<int> held;
        TDXInputStates expected;
    } steps[] = {
        {{}, {}},
        {{SDL_SCANCODE_UP}, {isUp}},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_K}, {isUp}},
        {{SDL_SCANCODE_K}, {isUp}},
        {{SDL_SCANCODE_KP_8, SDL_SCANCODE_H}, {isUp, isLeft}},
        {{SDL_SCANCODE_KP_ENTER}, {isButton2}},
        {{SDL_SCANCODE_J}, {}}, // not bound here
    };
    for (const auto& step : steps) {
        kb.held = step.held;
        input.Update();
        EXPECT_EQ(input.States, step.expected) << step.held.size();
    }
}

TEST(Input, InjectedStatesReplaceTheDevicesForOneFrame) {
    TDXInput input;
    input.UseJoystick = false;
    input.KeyAssigns = SteeringKeys();
    FakeKeyboard kb;
    kb.Attach(input);
    kb.held = {SDL_SCANCODE_H};
    input.InjectStates({isRight, isUp});
    input.Update();
    EXPECT_EQ(input.States, (TDXInputStates{isRight, isUp}));
    input.Update();
    EXPECT_EQ(input.States, TDXInputStates{isLeft});
}

TEST(Input, NothingIsReadWhileTheFormHasNoFocus) {
    TDXForm form;
    form.Handle();
    TDXInput input(&form);
    input.UseJoystick = false;
    input.KeyAssigns = SteeringKeys();
    FakeKeyboard kb;
    kb.Attach(input);
    kb.held = {SDL_SCANCODE_K};
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = form.WindowID();
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    form.HandleEvent(e);
    input.Update();
    EXPECT_TRUE(input.States.Empty());
    input.ActiveOnly = false;
    input.Update();
    EXPECT_EQ(input.States, TDXInputStates{isUp});
}

// A virtual joystick without a mapping plugged in while the input is in use
// is picked up and read raw: its stick (beyond the dead zone), hat and
// buttons 1..32 feed the states.
TEST(Joystick, VirtualJoystickWithoutMappingFeedsTheStatesRaw) {
    TDXInput input; // starts the joystick subsystems (and events) only
    input.KeyboardSource = [](int) { return false; };
    input.Update();
    EXPECT_FALSE(input.JoystickAttached());

    // Of unknown type: SDL makes up a mapping for a virtual "game controller".
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 32, 1);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();

    // Arrival is seen through the device event, as the event loop delivers it.
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        input.HandleEvent(e);
    }
    EXPECT_TRUE(input.JoystickAttached());
    EXPECT_FALSE(input.GamepadMapped());

    struct Step {
        Sint16 x, y;
        Uint8 hat;
        std::vector<int> buttons;
        TDXInputStates expected;
    } steps[] = {
        {0, 0, SDL_HAT_CENTERED, {}, {}},
        {-32768, 0, SDL_HAT_CENTERED, {}, {isLeft}},
        {32767, -32768, SDL_HAT_CENTERED, {}, {isRight, isUp}},
        {16000, 16000, SDL_HAT_CENTERED, {}, {}},               // inside the 50 % dead zone
        {17000, -17000, SDL_HAT_CENTERED, {}, {isRight, isUp}}, // just beyond it
        {0, 0, SDL_HAT_DOWN, {}, {isDown}},
        {0, 0, SDL_HAT_CENTERED, {0}, {isButton1}},
        {0, 0, SDL_HAT_CENTERED, {8, 31}, {isButton9, isButton32}},
    };
    for (const auto& step : steps) {
        SDL_JoystickSetVirtualAxis(pad, 0, step.x);
        SDL_JoystickSetVirtualAxis(pad, 1, step.y);
        SDL_JoystickSetVirtualHat(pad, 0, step.hat);
        for (int b = 0; b < 32; ++b) {
            const bool down =
                std::find(step.buttons.begin(), step.buttons.end(), b) != step.buttons.end();
            SDL_JoystickSetVirtualButton(pad, b, down ? SDL_PRESSED : SDL_RELEASED);
        }
        input.Update();
        EXPECT_EQ(input.States, step.expected) << step.x << "," << step.y;
    }
    EXPECT_EQ(input.AxisX(), 0);

    // Unplugged: the states fall back to the keyboard alone.
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    while (SDL_PollEvent(&e) != 0) {
        input.HandleEvent(e);
    }
    input.Update();
    EXPECT_FALSE(input.JoystickAttached());
    EXPECT_TRUE(input.States.Empty());

    // Plugged in again: picked up by the next read even without the event.
    const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    ASSERT_GE(again, 0);
    input.Update();
    EXPECT_TRUE(input.JoystickAttached());
    SDL_JoystickDetachVirtual(again);
    input.Update();
    EXPECT_FALSE(input.JoystickAttached());
}

// Letters bind by the character the key types; where a letter's place types
// no ASCII character (Russian, Greek), by the place, so H, J, K, L, Z and X
// still steer there. Keys arrive as events, as the form passes them on.
TEST(Keys, LetterPlacesTypingNoLatinLetterKeepTheirLetter) {
    TDXInput input;
    input.UseJoystick = false;
    input.KeyAssigns = SteeringKeys();
    struct Case {
        const char* what;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        TDXInputStates expected;
    } cases[] = {
        {"Russian K place types л", SDL_SCANCODE_K, 0x043B, {isUp}},
        {"Russian H place types р", SDL_SCANCODE_H, 0x0440, {isLeft}},
        {"Russian X place types ч", SDL_SCANCODE_X, 0x0447, {isButton2}},
        {"Greek H place types η", SDL_SCANCODE_H, 0x03B7, {isLeft}},
        {"Russian J place types о, J is unbound here", SDL_SCANCODE_J, 0x043E, {}},
        {"Russian б on the comma place is no letter", SDL_SCANCODE_COMMA, 0x0431, {}},
        {"Dvorak: the K place types t", SDL_SCANCODE_K, SDLK_t, {}},
        {"Dvorak: the V place types k", SDL_SCANCODE_V, SDLK_k, {isUp}},
        {"Dvorak: the X place types q, not X", SDL_SCANCODE_X, SDLK_q, {}},
        {"Dvorak: the Z place types ;, not Z", SDL_SCANCODE_Z, SDLK_SEMICOLON, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input.KeyEvent(c.scancode, c.sym, true);
        input.Update();
        EXPECT_EQ(input.States, c.expected);
        input.KeyEvent(c.scancode, c.sym, false);
        input.Update();
        EXPECT_TRUE(input.States.Empty());
    }
    // Released by its place whatever it types by then (the layout switched).
    input.KeyEvent(SDL_SCANCODE_K, 0x043B, true);
    input.KeyEvent(SDL_SCANCODE_K, SDLK_k, false);
    input.Update();
    EXPECT_TRUE(input.States.Empty());
}

namespace {

void Pump(TDXInput& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        input.HandleEvent(e);
    }
}

// A virtual device laid out unlike SDL's standard pad, so only a mapping
// makes sense of it: its stick is axes 3 and 4, its D-pad buttons 10..13,
// its south button 5 and its east button 0. Axes 0 and 1, button 1 and the
// hat are there, and mapped to nothing.
class OddPad {
public:
    explicit OddPad(const char* name = "Odd pad") {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN; // SDL makes up no mapping for it
        desc.naxes = 6;
        desc.nbuttons = 16;
        desc.nhats = 1;
        desc.vendor_id = 0x1234;
        desc.product_id = 0x5678;
        desc.name = name;
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        if (device >= 0) {
            handle_ = SDL_JoystickOpen(device);
        }
    }
    ~OddPad() { Unplug(); }
    OddPad(const OddPad&) = delete;
    OddPad& operator=(const OddPad&) = delete;

    bool Plugged() const { return handle_ != nullptr; }
    std::string Guid() const {
        char text[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(handle_), text, sizeof text);
        return text;
    }
    /// The mapping line that makes it a standard pad.
    std::string Mapping(const std::string& tail = {}) const {
        return Guid() +
               ",Odd pad,a:b5,b:b0,leftx:a3,lefty:a4,dpup:b10,dpdown:b11,dpleft:b12,dpright:b13," +
               tail;
    }
    void Set(std::vector<std::pair<int, Sint16>> axes, std::vector<int> buttons,
             Uint8 hat = SDL_HAT_CENTERED) {
        for (int a = 0; a < 6; ++a) {
            SDL_JoystickSetVirtualAxis(handle_, a, 0);
        }
        for (const auto& [a, v] : axes) {
            SDL_JoystickSetVirtualAxis(handle_, a, v);
        }
        for (int b = 0; b < 16; ++b) {
            const bool down = std::find(buttons.begin(), buttons.end(), b) != buttons.end();
            SDL_JoystickSetVirtualButton(handle_, b, down ? SDL_PRESSED : SDL_RELEASED);
        }
        SDL_JoystickSetVirtualHat(handle_, 0, hat);
    }
    void Unplug() {
        if (handle_ == nullptr) {
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(handle_);
        SDL_JoystickClose(handle_);
        handle_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    }

private:
    SDL_Joystick* handle_ = nullptr;
};

// Sets an environment variable for a test's time.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace

// A pad with a mapping steers with its D-pad and its left stick (the dead
// zone applied to the mapped axes) and jumps (Up) with its south button,
// whatever raw axes and buttons those are.
TEST(Gamepad, MappedPadSteersWithStickAndDpadAndJumpsWithSouth) {
    TDXInput input;
    input.KeyboardSource = [](int) { return false; };
    input.SouthButtonStates = {isUp};
    std::string mapping;
    {
        OddPad pad;
        ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
        Pump(input);
        ASSERT_TRUE(input.JoystickAttached());
        EXPECT_FALSE(input.GamepadMapped()) << "no mapping names it yet";
        mapping = pad.Mapping();
    }
    ASSERT_EQ(SDL_GameControllerAddMapping(mapping.c_str()), 1) << SDL_GetError();
    // South is a place: a mapping that names Nintendo pads' buttons by their
    // labels (A east) is not taken.
    const std::string byLabels =
        mapping.substr(0, 32) + ",Odd pad,a:b0,b:b5,hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,";
    EXPECT_EQ(SDL_GameControllerAddMapping(byLabels.c_str()), 0);
    OddPad pad;
    Pump(input);
    ASSERT_TRUE(input.GamepadMapped());

    struct Step {
        const char* what;
        std::vector<std::pair<int, Sint16>> axes;
        std::vector<int> buttons;
        Uint8 hat;
        TDXInputStates expected;
    } steps[] = {
        {"at rest", {}, {}, SDL_HAT_CENTERED, {}},
        {"stick left", {{3, -32768}}, {}, SDL_HAT_CENTERED, {isLeft}},
        {"stick up right", {{3, 32767}, {4, -32768}}, {}, SDL_HAT_CENTERED, {isRight, isUp}},
        {"inside the 50 % dead zone", {{3, 16000}, {4, 16000}}, {}, SDL_HAT_CENTERED, {}},
        {"just beyond it", {{3, 17000}, {4, -17000}}, {}, SDL_HAT_CENTERED, {isRight, isUp}},
        {"down", {{4, 32767}}, {}, SDL_HAT_CENTERED, {isDown}},
        {"raw axes 0, 1 and the hat are no stick", {{0, -32768}, {1, 32767}}, {}, SDL_HAT_UP, {}},
        {"D-pad up", {}, {10}, SDL_HAT_CENTERED, {isUp, isButton12}},
        {"D-pad down and left",
         {},
         {11, 12},
         SDL_HAT_CENTERED,
         {isDown, isLeft, isButton13, isButton14}},
        {"D-pad right", {}, {13}, SDL_HAT_CENTERED, {isRight, isButton15}},
        {"south jumps", {}, {5}, SDL_HAT_CENTERED, {isUp, isButton1}},
        {"east", {}, {0}, SDL_HAT_CENTERED, {isButton2}},
        {"an unmapped button", {}, {1}, SDL_HAT_CENTERED, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        pad.Set(step.axes, step.buttons, step.hat);
        input.Update();
        EXPECT_EQ(input.States, step.expected);
    }
    pad.Set({{3, 32767}, {4, -16384}}, {});
    input.Update();
    EXPECT_EQ(input.AxisX(), 1000);
    EXPECT_EQ(input.AxisY(), -500);

    // Unplugged while jumping: nothing is held any more.
    pad.Set({}, {5});
    pad.Unplug();
    Pump(input);
    input.Update();
    EXPECT_FALSE(input.JoystickAttached());
    EXPECT_TRUE(input.States.Empty());

    // A joystick without a mapping is read raw until the pad comes back;
    // then the pad steers and the joystick is left alone.
    const int plain = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    ASSERT_GE(plain, 0);
    SDL_Joystick* plainHandle = SDL_JoystickOpen(plain);
    SDL_JoystickSetVirtualButton(plainHandle, 3, SDL_PRESSED);
    Pump(input);
    input.Update();
    EXPECT_FALSE(input.GamepadMapped());
    EXPECT_EQ(input.States, TDXInputStates{isButton4});

    OddPad again;
    Pump(input);
    ASSERT_TRUE(input.GamepadMapped()) << "the mapping is kept for a replugged pad";
    again.Set({{3, -32768}}, {5});
    input.Update();
    EXPECT_EQ(input.States, (TDXInputStates{isLeft, isUp, isButton1}));

    again.Unplug();
    Pump(input);
    input.Update();
    EXPECT_FALSE(input.GamepadMapped());
    EXPECT_EQ(input.States, TDXInputStates{isButton4}) << "back to the joystick";
    SDL_JoystickClose(plainHandle);
    SDL_JoystickDetachVirtual(0);
}

// Pads the user maps: the mappings file in the configuration folder (blank
// lines, comments, other platforms' lines and bad lines skipped) and SDL's
// own SDL_GAMECONTROLLERCONFIG variable.
TEST(Gamepad, UserMappingsComeFromTheConfigFileAndTheEnvironment) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("pellory-pads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "pellory");
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.c_str());
    ScopedEnv env("SDL_GAMECONTROLLERCONFIG", nullptr);
    std::string guid;
    {
        TDXInput probe; // no file yet: nothing to read, no harm
        OddPad pad;
        ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
        EXPECT_FALSE(SDL_IsGameController(0));
        guid = pad.Guid();
    }
    const std::string platform = SDL_GetPlatform();
    const std::string mapping = guid + ",Odd pad,a:b5,leftx:a3,lefty:a4,";
    {
        std::ofstream out(dir / "pellory" / "gamecontrollerdb.txt", std::ios::binary);
        out << "# my pads\n"
            << "\n"
            << "not a mapping\n"
            << guid << ",Odd pad on another system,a:b1,platform:NoSuchSystem,\r\n"
            << "  " << mapping << "platform:" << platform << ",\r\n"
            << std::string(32, 'g') << ",bad GUID,a:b1,\n"
            << std::string(100'000, 'x') << "\n"
            << guid << ",\n"; // no name: SDL refuses it
    }
    auto jumps = [&] {
        TDXInput input;
        input.KeyboardSource = [](int) { return false; };
        input.SouthButtonStates = {isUp};
        OddPad pad;
        pad.Set({{3, -32768}}, {1, 5});
        Pump(input);
        input.Update();
        return input.GamepadMapped() && input.States == TDXInputStates{isLeft, isUp, isButton1};
    };
    EXPECT_TRUE(jumps()) << "mapped by the file";

    {
        // Thousands of other devices' lines: SDL is handed only the line of
        // the pad there is (handing it all costs the square of their count).
        {
            std::ofstream out(dir / "pellory" / "gamecontrollerdb.txt",
                              std::ios::binary | std::ios::app);
            for (int i = 0; i < 5000; ++i) {
                char other[33];
                std::snprintf(other, sizeof other, "05000000%08x000000000000%04x", i, i & 0xFFFF);
                out << other << ",Pad " << i << ",a:b0,\n";
            }
        }
        EXPECT_TRUE(jumps()) << "still mapped by the file";
        TDXInput input;
        const std::string some = "05000000" + std::string("0000002a") + "000000000000002a";
        char* known = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(some.c_str()));
        EXPECT_EQ(known, nullptr) << known;
        SDL_free(known);
    }

    std::filesystem::remove(dir / "pellory" / "gamecontrollerdb.txt");
    EXPECT_FALSE(jumps()) << "without the file the pad is read raw";
    {
        ScopedEnv config("SDL_GAMECONTROLLERCONFIG", mapping.c_str());
        EXPECT_TRUE(jumps()) << "mapped by the environment";
    }
    std::filesystem::remove_all(dir);
}

TEST(Gamepad, MappingsFileIsInTheConfigFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/pellory/gamecontrollerdb.txt"},
        {nullptr, "/home/u", "/home/u/.config/pellory/gamecontrollerdb.txt"},
        {"", "/home/u", "/home/u/.config/pellory/gamecontrollerdb.txt"},
        {"relative/cfg", "/home/u", "/home/u/.config/pellory/gamecontrollerdb.txt"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(UserGamepadMappingsPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

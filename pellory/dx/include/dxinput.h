// SPDX-License-Identifier: GPL-3.0-or-later
// TDXInput, its state names and the Windows virtual-key codes are kept from the original design.
//
// The input component: 36 held states fed by the keyboard (through a table of
// Windows virtual-key codes) and the first joystick.
#pragma once

#include "dxforminput.h"
#include "dxsdl.h"
#include "dxtypes.h"
#include "gamepad_mappings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

union SDL_Event;

namespace dx {

class TDXForm;

/// The 36 input states: four directions, then buttons 1..32.
enum TDXInputState {
    isUp,
    isDown,
    isLeft,
    isRight,
    isButton1,
    isButton2,
    isButton3,
    isButton4,
    isButton5,
    isButton6,
    isButton7,
    isButton8,
    isButton9,
    isButton10,
    isButton11,
    isButton12,
    isButton13,
    isButton14,
    isButton15,
    isButton16,
    isButton17,
    isButton18,
    isButton19,
    isButton20,
    isButton21,
    isButton22,
    isButton23,
    isButton24,
    isButton25,
    isButton26,
    isButton27,
    isButton28,
    isButton29,
    isButton30,
    isButton31,
    isButton32,
};
constexpr int InputStateCount = 36;
using TDXInputStates = TSet<TDXInputState, InputStateCount>;

/// Up to three Windows virtual-key codes per state; 0 is no key.
using TKeyAssignList = std::array<std::array<std::int32_t, 3>, InputStateCount>;

/// Windows virtual-key codes used by key bindings and by TDXForm::OnKeyDown.
namespace vk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
              Pause = 0x13, Capital = 0x14, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22,
              End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
              Insert = 0x2D, Delete = 0x2E, Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B,
              Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F, F1 = 0x70, NumLock = 0x90,
              Scroll = 0x91, Snapshot = 0x2C, LWin = 0x5B, RWin = 0x5C, Apps = 0x5D, LShift = 0xA0,
              RShift = 0xA1, LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5,
              OemSemicolon = 0xBA, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD,
              OemPeriod = 0xBE, OemSlash = 0xBF, OemGrave = 0xC0, OemLeftBracket = 0xDB,
              OemBackslash = 0xDC, OemRightBracket = 0xDD, OemQuote = 0xDE;
/// 'A'..'Z' are 0x41..0x5A and '0'..'9' are 0x30..0x39; NumpadN is Numpad0 + N; Fn is F1 + n - 1.
constexpr int Numpad(int n) {
    return Numpad0 + n;
}
constexpr int F(int n) {
    return F1 + n - 1;
}
} // namespace vk

/// The SDL scancodes (as ints) of a virtual key: at most two (Enter is both the
/// main and the keypad key, Shift both shift keys). Returns how many were written.
int VirtualKeyToScancodes(int vk, std::array<int, 2>& scancodes);
/// The virtual-key code of an SDL scancode (by the key's position), 0 for keys
/// without one.
int ScancodeToVirtualKey(int scancode);
/// The virtual-key code of a key event: a letter by the character the key
/// gives in the active layout (its SDL keycode), every other key by position.
/// A letter's place whose key gives no ASCII character (a Russian or Greek
/// layout) is the letter of its place.
int KeyEventToVirtualKey(int scancode, int keycode);

/// The file of the user's own pad mappings, one SDL mapping line each:
/// $XDG_CONFIG_HOME/pellory/gamecontrollerdb.txt, or ~/.config/pellory/...
/// when XDG_CONFIG_HOME is unset or relative; empty without a home.
constexpr std::string_view GamepadMappingsFileName = "gamecontrollerdb.txt";
std::string UserGamepadMappingsPath();
// The file is read by ReadGamepadMappingsFile (gamepad_mappings.h, with
// its limits); TDXInput gives SDL the lines of the devices plugged in, as
// they come, so a long file costs no more than reading it.

/// Held input states, read once per frame by Update().
///
/// A state is on while any of its bound keys is held, or while the pad in
/// use holds it. A pad SDL has a mapping for (its own database, the
/// SDL_GAMECONTROLLERCONFIG variable or the user's mappings file) gives
/// states 0..3 from its D-pad and its left stick, SouthButtonStates from its
/// south button (A, Cross, Nintendo's B), and its buttons in SDL's order (south, east,
/// west, north, back, guide, start, ...) states 4.. . A device without a
/// mapping is read raw: stick (axes 0 and 1) or hat up/down/left/right for
/// states 0..3, buttons 1..32 for states 4..35. A stick's axis counts beyond
/// DeadZone percent of its range. The first pad with a mapping is used, else
/// the first joystick; devices come and go at any time. With ActiveOnly,
/// nothing is read while the owning form has no focus.
class TDXInput : private TFormInputListener {
public:
    /// SDL's number of scancodes.
    static constexpr int ScancodeCount = 512;

    explicit TDXInput(TDXForm* owner = nullptr);
    ~TDXInput();
    TDXInput(const TDXInput&) = delete;
    TDXInput& operator=(const TDXInput&) = delete;

    TKeyAssignList KeyAssigns{};
    bool ActiveOnly = true;
    bool UseKeyboard = true;
    bool UseJoystick = true;
    /// The joystick's axes are scaled to -JoystickRange..+JoystickRange.
    int JoystickRange = 1000;
    /// Percent of the range around the centre in which an axis holds no state.
    int DeadZone = 50;
    /// What a mapped pad's south button holds besides button 1 (none until
    /// the game binds it, as it binds the keys).
    TDXInputStates SouthButtonStates;

    /// States held as of the last Update().
    TDXInputStates States;

    /// Reads keyboard and joystick into States (or takes injected states).
    void Update();

    /// Seam for tests and scripted replays: the next Update() sets States to
    /// exactly these instead of reading the devices.
    void InjectStates(TDXInputStates states) { injected_ = states; }

    /// Seam for tests: where key state comes from (SDL scancode -> held). By
    /// default SDL's keyboard state, which the event loop keeps current.
    std::function<bool(int scancode)> KeyboardSource;

    /// Keeps the pad or joystick current on device arrival, removal and
    /// new-mapping events, and the letters held on key events (the form
    /// passes its key-downs and key-ups here).
    void HandleEvent(const SDL_Event& e);
    /// A key went down or up: scancode (its place) and SDL keycode (what it
    /// types in the active layout).
    void KeyEvent(int scancode, int keycode, bool down);
    /// Forgets every key held (the form lost the focus).
    void ReleaseKeys();
    /// A pad or joystick is in use.
    bool JoystickAttached() const { return pad_ != nullptr || joystick_ != nullptr; }
    /// The device in use is read through its mapping.
    bool GamepadMapped() const { return pad_ != nullptr; }

    /// The last stick values after scaling (x, y), for inspection.
    int AxisX() const { return axisX_; }
    int AxisY() const { return axisY_; }

private:
    void InputEvent(const SDL_Event& e) override { HandleEvent(e); }
    void FocusLost() override { ReleaseKeys(); }
    void CheckJoystick(bool rescan);
    /// Gives SDL the user's mapping for the device at this index, if the
    /// file has one.
    void AddFileMappingFor(int device);
    void CloseJoystick();
    TDXInputStates ReadKeyboard() const;
    TDXInputStates ReadJoystick();

    TDXForm* owner_;
    std::optional<TDXInputStates> injected_;
    TSdlPtr<_SDL_GameController> pad_;
    TSdlPtr<_SDL_Joystick> joystick_; // a device without a mapping
    // Per scancode, the letter ('A'..'Z') it stood for when pressed; 0 while
    // up and for keys that are no letter.
    std::array<std::uint8_t, ScancodeCount> pressedLetters_{};
    int joystickId_ = -1;
    int axisX_ = 0;
    int axisY_ = 0;
    std::uint32_t subsystem_ = 0; // the SDL subsystem started for devices
    std::unordered_map<std::string, std::string> fileMappings_; // the user's, by GUID
};

} // namespace dx

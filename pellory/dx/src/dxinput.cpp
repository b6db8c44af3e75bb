// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxinput.h"

#include "dxclass.h"
#include "sdl_ptrs.h"
#include "user_folders.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace dx {

static_assert(TDXInput::ScancodeCount == SDL_NUM_SCANCODES);

// ---------------------------------------------------------------------------
// Virtual keys

namespace {

// Key bindings and key-down events speak Windows virtual-key codes: the codes
// are kept from the game's original design, whose stored bindings and key
// handler use them. One row per (code, key); a code with two keys (Enter,
// Shift, Ctrl, Alt) has two rows. Rows are sorted by code, so the first row
// of a key gives its generic code (Shift 0x10 rather than left shift 0xA0).
struct KeyRow {
    int code;
    SDL_Scancode scancode;
};

template <std::size_t N> struct KeyRows {
    std::array<KeyRow, N> rows{};
    std::size_t count = 0;
    constexpr void Add(int code, int scancode) {
        rows[count++] = {code, static_cast<SDL_Scancode>(scancode)};
    }
};

constexpr auto MakeKeyTable() {
    KeyRows<160> t;
    t.Add(vk::Back, SDL_SCANCODE_BACKSPACE);
    t.Add(vk::Tab, SDL_SCANCODE_TAB);
    // One code for both Enter keys, as on the original platform.
    t.Add(vk::Return, SDL_SCANCODE_RETURN);
    t.Add(vk::Return, SDL_SCANCODE_KP_ENTER);
    t.Add(vk::Shift, SDL_SCANCODE_LSHIFT);
    t.Add(vk::Shift, SDL_SCANCODE_RSHIFT);
    t.Add(vk::Control, SDL_SCANCODE_LCTRL);
    t.Add(vk::Control, SDL_SCANCODE_RCTRL);
    t.Add(vk::Menu, SDL_SCANCODE_LALT);
    t.Add(vk::Menu, SDL_SCANCODE_RALT);
    t.Add(vk::Pause, SDL_SCANCODE_PAUSE);
    t.Add(vk::Capital, SDL_SCANCODE_CAPSLOCK);
    t.Add(vk::Escape, SDL_SCANCODE_ESCAPE);
    t.Add(vk::Space, SDL_SCANCODE_SPACE);
    t.Add(vk::Prior, SDL_SCANCODE_PAGEUP);
    t.Add(vk::Next, SDL_SCANCODE_PAGEDOWN);
    t.Add(vk::End, SDL_SCANCODE_END);
    t.Add(vk::Home, SDL_SCANCODE_HOME);
    t.Add(vk::Left, SDL_SCANCODE_LEFT);
    t.Add(vk::Up, SDL_SCANCODE_UP);
    t.Add(vk::Right, SDL_SCANCODE_RIGHT);
    t.Add(vk::Down, SDL_SCANCODE_DOWN);
    t.Add(vk::Snapshot, SDL_SCANCODE_PRINTSCREEN);
    t.Add(vk::Insert, SDL_SCANCODE_INSERT);
    t.Add(vk::Delete, SDL_SCANCODE_DELETE);
    t.Add('0', SDL_SCANCODE_0);
    for (int n = 1; n <= 9; ++n) {
        t.Add('0' + n, SDL_SCANCODE_1 + n - 1);
    }
    // Letters are listed by position here; TDXInput matches them by the
    // character the key gives in the active layout (see LetterKeycode).
    for (int n = 0; n < 26; ++n) {
        t.Add('A' + n, SDL_SCANCODE_A + n);
    }
    t.Add(vk::LWin, SDL_SCANCODE_LGUI);
    t.Add(vk::RWin, SDL_SCANCODE_RGUI);
    t.Add(vk::Apps, SDL_SCANCODE_APPLICATION);
    t.Add(vk::Numpad0, SDL_SCANCODE_KP_0);
    for (int n = 1; n <= 9; ++n) {
        t.Add(vk::Numpad(n), SDL_SCANCODE_KP_1 + n - 1);
    }
    t.Add(vk::Multiply, SDL_SCANCODE_KP_MULTIPLY);
    t.Add(vk::Add, SDL_SCANCODE_KP_PLUS);
    t.Add(vk::Subtract, SDL_SCANCODE_KP_MINUS);
    t.Add(vk::Decimal, SDL_SCANCODE_KP_PERIOD);
    t.Add(vk::Divide, SDL_SCANCODE_KP_DIVIDE);
    for (int n = 1; n <= 12; ++n) {
        t.Add(vk::F(n), SDL_SCANCODE_F1 + n - 1);
    }
    for (int n = 13; n <= 24; ++n) {
        t.Add(vk::F(n), SDL_SCANCODE_F13 + n - 13);
    }
    t.Add(vk::NumLock, SDL_SCANCODE_NUMLOCKCLEAR);
    t.Add(vk::Scroll, SDL_SCANCODE_SCROLLLOCK);
    t.Add(vk::LShift, SDL_SCANCODE_LSHIFT);
    t.Add(vk::RShift, SDL_SCANCODE_RSHIFT);
    t.Add(vk::LControl, SDL_SCANCODE_LCTRL);
    t.Add(vk::RControl, SDL_SCANCODE_RCTRL);
    t.Add(vk::LMenu, SDL_SCANCODE_LALT);
    t.Add(vk::RMenu, SDL_SCANCODE_RALT);
    t.Add(vk::OemSemicolon, SDL_SCANCODE_SEMICOLON);
    t.Add(vk::OemPlus, SDL_SCANCODE_EQUALS);
    t.Add(vk::OemComma, SDL_SCANCODE_COMMA);
    t.Add(vk::OemMinus, SDL_SCANCODE_MINUS);
    t.Add(vk::OemPeriod, SDL_SCANCODE_PERIOD);
    t.Add(vk::OemSlash, SDL_SCANCODE_SLASH);
    t.Add(vk::OemGrave, SDL_SCANCODE_GRAVE);
    t.Add(vk::OemLeftBracket, SDL_SCANCODE_LEFTBRACKET);
    t.Add(vk::OemBackslash, SDL_SCANCODE_BACKSLASH);
    t.Add(vk::OemRightBracket, SDL_SCANCODE_RIGHTBRACKET);
    t.Add(vk::OemQuote, SDL_SCANCODE_APOSTROPHE);
    return t;
}

constexpr auto KeyTable = MakeKeyTable();

constexpr bool SortedByCode() {
    for (std::size_t i = 1; i < KeyTable.count; ++i) {
        if (KeyTable.rows[i - 1].code > KeyTable.rows[i].code) {
            return false;
        }
    }
    return true;
}
static_assert(SortedByCode(), "the reverse lookup relies on rows sorted by code");

constexpr auto MakeCodeOfScancode() {
    std::array<Word, SDL_NUM_SCANCODES> codes{};
    for (std::size_t i = 0; i < KeyTable.count; ++i) {
        auto& slot = codes[static_cast<std::size_t>(KeyTable.rows[i].scancode)];
        if (slot == 0) {
            slot = static_cast<Word>(KeyTable.rows[i].code);
        }
    }
    return codes;
}

constexpr auto CodeOfScancode = MakeCodeOfScancode();

constexpr bool IsLetterCode(int code) {
    return code >= 'A' && code <= 'Z';
}

// Keys that type a character (letters, digits, punctuation): a layout may put
// any letter on one of them. Arrows, keypad, function and modifier keys keep
// their place whatever they report.
bool IsCharacterPlace(int scancode) {
    const int code = ScancodeToVirtualKey(scancode);
    return IsLetterCode(code) || (code >= '0' && code <= '9') ||
           (code >= vk::OemSemicolon && code <= vk::OemQuote);
}

// The letter a key event stands for ('A'..'Z'), or 0. A key that types a
// Latin letter is that letter wherever it lies (Dvorak, AZERTY). A letter's
// place whose key types nothing of ASCII (Cyrillic, Greek, no character at
// all) keeps the letter of its place, so players on such layouts keep H, J,
// K, L, Z and X. A letter's place typing an ASCII sign (Dvorak's comma on W)
// is no letter: that layout has the letter on another key.
int LetterOfKeyEvent(int scancode, int keycode) {
    if (!IsCharacterPlace(scancode)) {
        return 0;
    }
    if (keycode >= 'a' && keycode <= 'z') {
        return 'A' + (keycode - 'a');
    }
    const int place = ScancodeToVirtualKey(scancode);
    const bool typesAscii = keycode > 0 && keycode < 0x80;
    return IsLetterCode(place) && !typesAscii ? place : 0;
}

} // namespace

int VirtualKeyToScancodes(int code, std::array<int, 2>& sc) {
    int n = 0;
    for (std::size_t i = 0; i < KeyTable.count && n < 2; ++i) {
        if (KeyTable.rows[i].code == code) {
            sc[static_cast<std::size_t>(n++)] = KeyTable.rows[i].scancode;
        }
    }
    return n;
}

int ScancodeToVirtualKey(int scancode) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return CodeOfScancode[static_cast<std::size_t>(scancode)];
}

int KeyEventToVirtualKey(int scancode, int keycode) {
    if (const int letter = LetterOfKeyEvent(scancode, keycode); letter != 0) {
        return letter;
    }
    const int code = ScancodeToVirtualKey(scancode);
    // A letter's place typing an ASCII sign in this layout (Dvorak's comma)
    // is not that letter.
    return IsLetterCode(code) ? 0 : code;
}

// ---------------------------------------------------------------------------
// TDXInput

TDXInput::TDXInput(TDXForm* owner) : owner_(owner) {
    // The south button is a place: A on Xbox pads, Cross on PlayStation
    // ones, B on Nintendo ones, whose buttons SDL otherwise names by their
    // labels (A is east there). The user's own setting of the hint wins.
    SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0", SDL_HINT_DEFAULT);
    // The game-controller layer brings the joystick one with it. Without it
    // joysticks are still read raw; without either the keyboard works.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        subsystem_ = SDL_INIT_GAMECONTROLLER;
        // SDL forgets added mappings when its last user quits the layer, and
        // reads SDL_GAMECONTROLLERCONFIG itself on starting it: the user's
        // file is read on every start.
        const std::string path = UserGamepadMappingsPath();
        if (!path.empty()) {
            TMappingsFile file = ReadGamepadMappingsFile(path, SDL_GetPlatform());
            if (!file.Error.empty()) {
                SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s: %s", path.c_str(),
                            file.Error.c_str());
            }
            for (const std::string& problem : file.Mappings.Problems) {
                SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s: %s", path.c_str(), problem.c_str());
            }
            if (file.Mappings.MoreProblems > 0) {
                SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s: %zu more problems not shown",
                            path.c_str(), file.Mappings.MoreProblems);
            }
            fileMappings_ = std::move(file.Mappings.ByGuid);
            // SDL looks a device's GUID up in every mapping it holds, so
            // handing it a whole file costs the square of its length: it
            // gets the lines of the devices there are, and of each that
            // comes later (HandleEvent).
            for (int i = 0; i < SDL_NumJoysticks(); ++i) {
                AddFileMappingFor(i);
            }
        }
    } else if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
        subsystem_ = SDL_INIT_JOYSTICK;
    }
    if (owner_ != nullptr) {
        owner_->AddInputListener(this);
    }
}

TDXInput::~TDXInput() {
    CloseJoystick();
    if (subsystem_ != 0) {
        SDL_QuitSubSystem(subsystem_);
    }
    if (owner_ != nullptr) {
        owner_->RemoveInputListener(this);
    }
}

void TDXInput::Update() {
    if (injected_) {
        States = *injected_;
        injected_.reset();
        return;
    }
    TDXInputStates s;
    if (ActiveOnly && owner_ != nullptr && !owner_->Active()) {
        States = s;
        return;
    }
    if (UseKeyboard) {
        s += ReadKeyboard();
    }
    if (UseJoystick) {
        s += ReadJoystick();
    }
    States = s;
}

TDXInputStates TDXInput::ReadKeyboard() const {
    int count = 0;
    const Uint8* keys = KeyboardSource ? nullptr : SDL_GetKeyboardState(&count);
    auto held = [&](int sc) {
        if (KeyboardSource) {
            return KeyboardSource(sc);
        }
        return keys != nullptr && sc >= 0 && sc < count && keys[sc] != 0;
    };
    // A letter is bound to the character, not the place: on a Dvorak layout
    // L is the key that types "l". Key events tell which key typed what; the
    // test seam answers by place, so it is asked for the key the layout puts
    // that letter on.
    auto letterHeld = [&](int code) {
        if (KeyboardSource) {
            const SDL_Keycode letter = 'a' + (code - 'A');
            // Without a video subsystem SDL knows no layout: the letter's
            // place on a US keyboard then.
            const SDL_Scancode sc = SDL_GetScancodeFromKey(letter);
            return KeyboardSource(sc != SDL_SCANCODE_UNKNOWN ? sc : SDL_SCANCODE_A + (code - 'A'));
        }
        return std::find(pressedLetters_.begin(), pressedLetters_.end(), code) !=
               pressedLetters_.end();
    };
    TDXInputStates s;
    for (int state = 0; state < InputStateCount; ++state) {
        for (std::int32_t code : KeyAssigns[static_cast<std::size_t>(state)]) {
            if (code == 0) {
                continue;
            }
            if (code >= 'A' && code <= 'Z') {
                if (letterHeld(code)) {
                    s += static_cast<TDXInputState>(state);
                }
                continue;
            }
            std::array<int, 2> sc{};
            const int n = VirtualKeyToScancodes(code, sc);
            for (int i = 0; i < n; ++i) {
                if (held(sc[i])) {
                    s += static_cast<TDXInputState>(state);
                }
            }
        }
    }
    return s;
}

void TDXInput::KeyEvent(int scancode, int keycode, bool down) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) {
        return;
    }
    // Remembered per key as pressed, so the release frees it even if the
    // layout changed in between.
    pressedLetters_[static_cast<std::size_t>(scancode)] =
        down ? static_cast<std::uint8_t>(LetterOfKeyEvent(scancode, keycode)) : 0;
}

void TDXInput::ReleaseKeys() {
    pressedLetters_.fill(0);
}

void TDXInput::CloseJoystick() {
    pad_.reset();
    joystick_.reset();
    joystickId_ = -1;
    axisX_ = axisY_ = 0;
}

void TDXInput::CheckJoystick(bool rescan) {
    if (subsystem_ == 0) {
        return;
    }
    SDL_Joystick* current =
        pad_ != nullptr ? SDL_GameControllerGetJoystick(pad_.get()) : joystick_.get();
    if (current != nullptr && SDL_JoystickGetAttached(current) == SDL_FALSE) {
        CloseJoystick();
    }
    // A pad with a mapping stays in use until it goes. A device read raw gives
    // way to a pad that arrives or gets a mapping (rescan: a device event).
    if (pad_ != nullptr || (joystick_ != nullptr && !rescan)) {
        return;
    }
    const int count = SDL_NumJoysticks();
    if (subsystem_ == SDL_INIT_GAMECONTROLLER) {
        for (int i = 0; i < count; ++i) {
            if (SDL_IsGameController(i) == SDL_FALSE) {
                continue;
            }
            GameControllerPtr pad(SDL_GameControllerOpen(i));
            if (pad != nullptr) {
                joystick_.reset();
                pad_ = std::move(pad);
                joystickId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_.get()));
                return;
            }
        }
    }
    if (joystick_ == nullptr && count > 0) {
        // A joystick that cannot be opened is no error: the keyboard plays on.
        joystick_.reset(SDL_JoystickOpen(0));
        if (joystick_ != nullptr) {
            joystickId_ = SDL_JoystickInstanceID(joystick_.get());
        }
    }
}

void TDXInput::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        KeyEvent(e.key.keysym.scancode, e.key.keysym.sym, e.type == SDL_KEYDOWN);
        break;
    case SDL_JOYDEVICEREMOVED:
        if (e.jdevice.which == joystickId_) {
            CloseJoystick();
        }
        CheckJoystick(true);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (e.cdevice.which == joystickId_) {
            CloseJoystick();
        }
        CheckJoystick(true);
        break;
    case SDL_JOYDEVICEADDED:
        AddFileMappingFor(e.jdevice.which);
        CheckJoystick(true);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMAPPED:
        CheckJoystick(true);
        break;
    default:
        break;
    }
}

TDXInputStates TDXInput::ReadJoystick() {
    TDXInputStates s;
    CheckJoystick(false);
    if (pad_ == nullptr && joystick_ == nullptr) {
        return s;
    }
    SDL_JoystickUpdate();
    const int range = std::max(JoystickRange, 1);
    auto scaled = [&](long long raw) {
        return static_cast<int>(std::clamp<long long>(raw * range / 32767, -range, range));
    };
    const long long threshold = static_cast<long long>(range) * std::clamp(DeadZone, 0, 100) / 100;
    auto stickStates = [&] {
        if (axisY_ < -threshold) {
            s += isUp;
        }
        if (axisY_ > threshold) {
            s += isDown;
        }
        if (axisX_ < -threshold) {
            s += isLeft;
        }
        if (axisX_ > threshold) {
            s += isRight;
        }
    };

    if (pad_ != nullptr) {
        SDL_GameController* pad = pad_.get();
        axisX_ = scaled(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
        axisY_ = scaled(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
        stickStates();
        auto pressed = [&](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(pad, b) != 0;
        };
        const std::pair<SDL_GameControllerButton, TDXInputState> dpad[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, isUp},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, isDown},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, isLeft},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, isRight},
        };
        for (const auto& [button, state] : dpad) {
            if (pressed(button)) {
                s += state;
            }
        }
        if (pressed(SDL_CONTROLLER_BUTTON_A)) {
            s += SouthButtonStates;
        }
        const int buttons = std::min<int>(SDL_CONTROLLER_BUTTON_MAX, 32);
        for (int b = 0; b < buttons; ++b) {
            if (pressed(static_cast<SDL_GameControllerButton>(b))) {
                s += static_cast<TDXInputState>(isButton1 + b);
            }
        }
        return s;
    }

    SDL_Joystick* joystick = joystick_.get();
    auto axis = [&](int index) {
        return SDL_JoystickNumAxes(joystick) > index ? scaled(SDL_JoystickGetAxis(joystick, index))
                                                     : 0;
    };
    axisX_ = axis(0);
    axisY_ = axis(1);
    stickStates();
    if (SDL_JoystickNumHats(joystick) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(joystick, 0);
        if ((hat & SDL_HAT_UP) != 0) {
            s += isUp;
        }
        if ((hat & SDL_HAT_DOWN) != 0) {
            s += isDown;
        }
        if ((hat & SDL_HAT_LEFT) != 0) {
            s += isLeft;
        }
        if ((hat & SDL_HAT_RIGHT) != 0) {
            s += isRight;
        }
    }
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int b = 0; b < buttons; ++b) {
        if (SDL_JoystickGetButton(joystick, b) != 0) {
            s += static_cast<TDXInputState>(isButton1 + b);
        }
    }
    return s;
}

// ---------------------------------------------------------------------------
// Pad mappings

std::string UserGamepadMappingsPath() {
    const std::filesystem::path folder = pellory::UserFolder(pellory::UserFiles::Config, "pellory");
    return folder.empty() ? std::string() : (folder / GamepadMappingsFileName).string();
}

void TDXInput::AddFileMappingFor(int device) {
    if (fileMappings_.empty() || device < 0 || device >= SDL_NumJoysticks()) {
        return;
    }
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), guid, sizeof guid);
    for (const std::string& key : MappingGuidsFor(guid)) {
        const auto found = fileMappings_.find(key);
        if (found != fileMappings_.end() &&
            SDL_GameControllerAddMapping(found->second.c_str()) < 0) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s: the mapping for %s: %s",
                        UserGamepadMappingsPath().c_str(), key.c_str(), SDL_GetError());
        }
    }
}

} // namespace dx

#include "dxinput.h"

#include "dxclass.h"

#include <SDL.h>

#include <algorithm>

namespace dx {

// ---------------------------------------------------------------------------
// Virtual keys

int VirtualKeyToScancodes(int code, std::array<int, 2>& sc) {
    auto one = [&](SDL_Scancode a) {
        sc[0] = a;
        return 1;
    };
    auto two = [&](SDL_Scancode a, SDL_Scancode b) {
        sc[0] = a;
        sc[1] = b;
        return 2;
    };
    if (code >= 'A' && code <= 'Z') {
        return one(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (code - 'A')));
    }
    if (code >= '1' && code <= '9') {
        return one(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (code - '1')));
    }
    if (code >= vk::Numpad(1) && code <= vk::Numpad(9)) {
        return one(static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (code - vk::Numpad(1))));
    }
    if (code >= vk::F(1) && code <= vk::F(12)) {
        return one(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (code - vk::F(1))));
    }
    if (code >= vk::F(13) && code <= vk::F(24)) {
        return one(static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + (code - vk::F(13))));
    }
    switch (code) {
    case '0':
        return one(SDL_SCANCODE_0);
    case vk::Back:
        return one(SDL_SCANCODE_BACKSPACE);
    case vk::Tab:
        return one(SDL_SCANCODE_TAB);
    case vk::Return:
        // One virtual key for both Enter keys, as on the original platform.
        return two(SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER);
    case vk::Shift:
        return two(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    case vk::Control:
        return two(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
    case vk::Menu:
        return two(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
    case vk::Pause:
        return one(SDL_SCANCODE_PAUSE);
    case vk::Capital:
        return one(SDL_SCANCODE_CAPSLOCK);
    case vk::Escape:
        return one(SDL_SCANCODE_ESCAPE);
    case vk::Space:
        return one(SDL_SCANCODE_SPACE);
    case vk::Prior:
        return one(SDL_SCANCODE_PAGEUP);
    case vk::Next:
        return one(SDL_SCANCODE_PAGEDOWN);
    case vk::End:
        return one(SDL_SCANCODE_END);
    case vk::Home:
        return one(SDL_SCANCODE_HOME);
    case vk::Left:
        return one(SDL_SCANCODE_LEFT);
    case vk::Up:
        return one(SDL_SCANCODE_UP);
    case vk::Right:
        return one(SDL_SCANCODE_RIGHT);
    case vk::Down:
        return one(SDL_SCANCODE_DOWN);
    case 0x2C:
        return one(SDL_SCANCODE_PRINTSCREEN);
    case vk::Insert:
        return one(SDL_SCANCODE_INSERT);
    case vk::Delete:
        return one(SDL_SCANCODE_DELETE);
    case 0x5B:
        return one(SDL_SCANCODE_LGUI);
    case 0x5C:
        return one(SDL_SCANCODE_RGUI);
    case 0x5D:
        return one(SDL_SCANCODE_APPLICATION);
    case vk::Numpad0:
        return one(SDL_SCANCODE_KP_0);
    case vk::Multiply:
        return one(SDL_SCANCODE_KP_MULTIPLY);
    case vk::Add:
        return one(SDL_SCANCODE_KP_PLUS);
    case vk::Subtract:
        return one(SDL_SCANCODE_KP_MINUS);
    case vk::Decimal:
        return one(SDL_SCANCODE_KP_PERIOD);
    case vk::Divide:
        return one(SDL_SCANCODE_KP_DIVIDE);
    case vk::NumLock:
        return one(SDL_SCANCODE_NUMLOCKCLEAR);
    case vk::Scroll:
        return one(SDL_SCANCODE_SCROLLLOCK);
    case 0xA0:
        return one(SDL_SCANCODE_LSHIFT);
    case 0xA1:
        return one(SDL_SCANCODE_RSHIFT);
    case 0xA2:
        return one(SDL_SCANCODE_LCTRL);
    case 0xA3:
        return one(SDL_SCANCODE_RCTRL);
    case 0xA4:
        return one(SDL_SCANCODE_LALT);
    case 0xA5:
        return one(SDL_SCANCODE_RALT);
    case 0xBA:
        return one(SDL_SCANCODE_SEMICOLON);
    case 0xBB:
        return one(SDL_SCANCODE_EQUALS);
    case 0xBC:
        return one(SDL_SCANCODE_COMMA);
    case 0xBD:
        return one(SDL_SCANCODE_MINUS);
    case 0xBE:
        return one(SDL_SCANCODE_PERIOD);
    case 0xBF:
        return one(SDL_SCANCODE_SLASH);
    case 0xC0:
        return one(SDL_SCANCODE_GRAVE);
    case 0xDB:
        return one(SDL_SCANCODE_LEFTBRACKET);
    case 0xDC:
        return one(SDL_SCANCODE_BACKSLASH);
    case 0xDD:
        return one(SDL_SCANCODE_RIGHTBRACKET);
    case 0xDE:
        return one(SDL_SCANCODE_APOSTROPHE);
    default:
        return 0;
    }
}

int ScancodeToVirtualKey(int scancode) {
    // The inverse of the table above. Codes are visited in ascending order,
    // so a shared key keeps its generic code (Shift 0x10, not left shift 0xA0)
    // as a key-down event reports it.
    static const std::array<Word, SDL_NUM_SCANCODES> table = [] {
        std::array<Word, SDL_NUM_SCANCODES> t{};
        for (int code = 1; code < 256; ++code) {
            std::array<int, 2> sc{};
            const int n = VirtualKeyToScancodes(code, sc);
            for (int i = 0; i < n; ++i) {
                if (t[static_cast<std::size_t>(sc[i])] == 0) {
                    t[static_cast<std::size_t>(sc[i])] = static_cast<Word>(code);
                }
            }
        }
        return t;
    }();
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return table[static_cast<std::size_t>(scancode)];
}

// ---------------------------------------------------------------------------
// TDXInput

TDXInput::TDXInput(TDXForm* owner) : owner_(owner) {
    // Without a joystick subsystem the keyboard still works.
    subsystem_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (owner_ != nullptr) {
        owner_->inputs_.push_back(this);
    }
}

TDXInput::~TDXInput() {
    CloseJoystick();
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    if (owner_ != nullptr) {
        TDXForm::Unregister(owner_->inputs_, this);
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
    TDXInputStates s;
    for (int state = 0; state < InputStateCount; ++state) {
        for (std::int32_t code : KeyAssigns[static_cast<std::size_t>(state)]) {
            if (code == 0) {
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

void TDXInput::CloseJoystick() {
    if (joystick_ != nullptr) {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        joystickId_ = -1;
    }
    axisX_ = axisY_ = 0;
}

void TDXInput::CheckJoystick() {
    if (!subsystem_) {
        return;
    }
    if (joystick_ != nullptr && SDL_JoystickGetAttached(joystick_) == SDL_FALSE) {
        CloseJoystick();
    }
    if (joystick_ == nullptr && SDL_NumJoysticks() > 0) {
        joystick_ = SDL_JoystickOpen(0);
        if (joystick_ != nullptr) {
            joystickId_ = SDL_JoystickInstanceID(joystick_);
        }
    }
}

void TDXInput::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_JOYDEVICEREMOVED && e.jdevice.which == joystickId_) {
        CloseJoystick();
    }
    if (e.type == SDL_JOYDEVICEADDED || e.type == SDL_JOYDEVICEREMOVED) {
        CheckJoystick();
    }
}

TDXInputStates TDXInput::ReadJoystick() {
    TDXInputStates s;
    CheckJoystick();
    if (joystick_ == nullptr) {
        return s;
    }
    SDL_JoystickUpdate();
    const int range = std::max(JoystickRange, 1);
    auto scaled = [&](int axis) {
        if (SDL_JoystickNumAxes(joystick_) <= axis) {
            return 0;
        }
        const long long raw = SDL_JoystickGetAxis(joystick_, axis);
        return static_cast<int>(std::clamp<long long>(raw * range / 32767, -range, range));
    };
    axisX_ = scaled(0);
    axisY_ = scaled(1);
    const long long threshold = static_cast<long long>(range) * std::clamp(DeadZone, 0, 100) / 100;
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
    if (SDL_JoystickNumHats(joystick_) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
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
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int b = 0; b < buttons; ++b) {
        if (SDL_JoystickGetButton(joystick_, b) != 0) {
            s += static_cast<TDXInputState>(isButton1 + b);
        }
    }
    return s;
}

} // namespace dx

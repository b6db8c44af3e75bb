// SPDX-License-Identifier: GPL-3.0-or-later
// Input states from key bindings and a virtual joystick.
#include "dxclass.h"
#include "dxinput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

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

// A virtual joystick plugged in while the input is in use is picked up; its
// stick (beyond the dead zone), hat and buttons 1..32 feed the states.
TEST(Joystick, VirtualJoystickFeedsTheStates) {
    TDXInput input; // starts the joystick subsystem (and events) only
    input.KeyboardSource = [](int) { return false; };
    input.Update();
    EXPECT_FALSE(input.JoystickAttached());

    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 1);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();

    // Arrival is seen through the device event, as the event loop delivers it.
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        input.HandleEvent(e);
    }
    EXPECT_TRUE(input.JoystickAttached());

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
    const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(again, 0);
    input.Update();
    EXPECT_TRUE(input.JoystickAttached());
    SDL_JoystickDetachVirtual(again);
    input.Update();
    EXPECT_FALSE(input.JoystickAttached());
}

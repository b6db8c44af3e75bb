// SPDX-License-Identifier: GPL-3.0-or-later
#include "keybindings.h"

namespace pellory {

namespace {

// Stored state by state, three codes each, as the input component keeps them.
constexpr dx::TKeyAssignList Bindings = [] {
    dx::TKeyAssignList k{};
    k[dx::isUp] = {'K', dx::vk::Up, dx::vk::Numpad(8)};
    k[dx::isDown] = {'J', dx::vk::Down, dx::vk::Numpad(2)};
    k[dx::isLeft] = {'H', dx::vk::Left, dx::vk::Numpad(4)};
    k[dx::isRight] = {'L', dx::vk::Right, dx::vk::Numpad(6)};
    k[dx::isButton1] = {'Z', dx::vk::Space, 0};
    k[dx::isButton2] = {'X', dx::vk::Return, 0};
    k[dx::isButton9] = {dx::vk::F(2), 0, 0};
    return k;
}();

} // namespace

const dx::TKeyAssignList& PelloryKeyAssigns() {
    return Bindings;
}

void LoadDXInput(dx::TDXInput& input) {
    input.KeyAssigns = Bindings;
    // A pad's south button (A, Cross) jumps, as Up does.
    input.SouthButtonStates = {dx::isUp};
    input.ActiveOnly = true;
    input.UseKeyboard = true;
    input.UseJoystick = true;
    input.JoystickRange = 1000;
    input.DeadZone = 50;
}

} // namespace pellory

// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows virtual-key codes of the bindings are kept from the original design.
//
// The input component's settings as the game ships them: the keyboard table
// (36 states x 3 Windows virtual-key codes, 0 = none) and the joystick.
#pragma once

#include "dxinput.h"

namespace pellory {

/// Up: K, Up, keypad 8. Down: J, Down, keypad 2. Left: H, Left, keypad 4.
/// Right: L, Right, keypad 6. Button 1: Z, Space. Button 2: X, Enter.
/// Button 9: F2. Every other state has no key.
const dx::TKeyAssignList& PelloryKeyAssigns();

/// Sets the bindings and the other stored settings: active only, keyboard
/// and joystick both on, axis range 1000, dead zone 50; a mapped pad's
/// south button holds Up (the jump) besides button 1.
void LoadDXInput(dx::TDXInput& input);

} // namespace pellory

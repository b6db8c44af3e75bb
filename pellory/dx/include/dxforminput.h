// SPDX-License-Identifier: GPL-3.0-or-later
// What a form hands the components that read input: the events of keys and
// devices, and the focus going away. A component registers with its form
// (TDXForm::AddInputListener) and leaves before it goes.
#pragma once

union SDL_Event;

namespace dx {

class TFormInputListener {
public:
    /// A key went down or up, or a device came, went or was remapped.
    virtual void InputEvent(const SDL_Event& e) = 0;
    /// The window lost the focus: keys held until now count as released.
    virtual void FocusLost() = 0;

protected:
    ~TFormInputListener() = default;
};

} // namespace dx

// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's keys ask of the game, apart from which key asks it (the
// window maps its keys to these), and which of them the demo lets through.
#pragma once

namespace quarrow {

/// One thing a key asks for.
enum class TKeyCommand {
    Undo,
    Redo,
    Hint,
    NextBlock,
    PreviousBlock,
    Deselect,
    SlideLeft,
    SlideRight,
    SlideUp,
    SlideDown,
    NextLayout,
    PreviousLayout,
    /// Back to the layout played last (in an earlier run, too).
    LastLayout,
    KeyList,
};

/// Whether the command does anything while the demo runs. Play by hand
/// (undo, redo, keyboard play and its outline) is off then, since the demo
/// owns the board; a layout key ends the demo as a restart does; the hint
/// and the key list only show something.
constexpr bool WorksDuringDemo(TKeyCommand command) {
    switch (command) {
    case TKeyCommand::Undo:
    case TKeyCommand::Redo:
    case TKeyCommand::NextBlock:
    case TKeyCommand::PreviousBlock:
    case TKeyCommand::Deselect:
    case TKeyCommand::SlideLeft:
    case TKeyCommand::SlideRight:
    case TKeyCommand::SlideUp:
    case TKeyCommand::SlideDown:
        return false;
    case TKeyCommand::Hint:
    case TKeyCommand::NextLayout:
    case TKeyCommand::PreviousLayout:
    case TKeyCommand::LastLayout:
    case TKeyCommand::KeyList:
        return true;
    }
    return false;
}

} // namespace quarrow

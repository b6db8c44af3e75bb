// SPDX-License-Identifier: GPL-3.0-or-later
// The player's records: for each layout the fewest moves in which it was
// solved without help, and with help (a hint asked for or a move taken back),
// kept in the application's settings under the layout's cells, so that a
// reordered table keeps them. A record below the layout's fewest moves
// cannot have been played (a hand-edited file) and counts as none. When the
// settings cannot be written, a record is kept for the rest of the run and
// the offer says why it was not saved.
#pragma once

#include <QString>

#include <cstddef>

namespace quarrow {

/// Moves of the best solves; 0 where there is none.
struct TRecord {
    int Unaided = 0;
    int Helped = 0;
};

/// What became of a solve offered to the records.
struct TOfferResult {
    /// The record the solve counts toward, before it.
    int Before = 0;
    /// The solve is that record now.
    bool Kept = false;
    /// Kept, but only for this run: why the settings could not take it.
    QString NotSaved;
};

class TRecords {
public:
    static TRecord Best(std::size_t layout);
    /// A solve in `moves`, with help or without: kept when it beats the record
    /// of its kind (or there is none).
    static TOfferResult Offer(std::size_t layout, int moves, bool helped);
    /// Forgets the records held only for this run (tests start afresh).
    static void ForgetUnsaved();
};

} // namespace quarrow

// SPDX-License-Identifier: GPL-3.0-or-later
#include "records.h"

#include "quarrow/layouts.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>
#include <map>
#include <utility>

namespace quarrow {

namespace {

// Records from before the two kinds were told apart may have used help, so
// the old key holds the record with help.
QString RecordKey(std::size_t layout, bool helped) {
    return (helped ? QStringLiteral("records/") : QStringLiteral("records-unaided/")) +
           QString::fromLatin1(Layouts()[layout].Cells);
}

// The records that the settings would not take, by layout and kind.
std::map<std::pair<std::size_t, bool>, int>& Unsaved() {
    static std::map<std::pair<std::size_t, bool>, int> records;
    return records;
}

int Stored(std::size_t layout, bool helped) {
    bool ok = false;
    const int best = QSettings().value(RecordKey(layout, helped)).toInt(&ok);
    // Whatever else the file holds (edited by hand, damaged), and a count
    // below the fewest the layout needs, counts as none.
    const int least = Layouts()[layout].Shortest;
    int found = ok && best >= least && best > 0 ? best : 0;
    if (const auto kept = Unsaved().find({layout, helped});
        kept != Unsaved().end() && (found == 0 || kept->second < found)) {
        found = kept->second;
    }
    return found;
}

// Why the settings file cannot be written, in words.
QString WhyNotWritten(const QSettings& settings) {
    const QFileInfo file(settings.fileName());
    const QFileInfo folder(file.absolutePath());
    if (file.exists() && !file.isWritable()) {
        return QStringLiteral("%1 is not writable").arg(file.filePath());
    }
    if (!folder.exists()) {
        return QStringLiteral("its folder %1 cannot be made").arg(folder.filePath());
    }
    if (!folder.isWritable()) {
        return QStringLiteral("its folder %1 is not writable").arg(folder.filePath());
    }
    return QStringLiteral("%1 cannot be written").arg(file.filePath());
}

} // namespace

TRecord TRecords::Best(std::size_t layout) {
    if (layout >= Layouts().size()) {
        return {};
    }
    return {Stored(layout, false), Stored(layout, true)};
}

TOfferResult TRecords::Offer(std::size_t layout, int moves, bool helped) {
    TOfferResult result;
    if (layout >= Layouts().size() || moves < Layouts()[layout].Shortest || moves <= 0) {
        return result;
    }
    result.Before = Stored(layout, helped);
    if (result.Before != 0 && result.Before <= moves) {
        return result;
    }
    result.Kept = true;
    QSettings settings;
    settings.setValue(RecordKey(layout, helped), moves);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        Unsaved()[{layout, helped}] = moves;
        result.NotSaved = WhyNotWritten(settings);
        std::fprintf(stderr,
                     "quarrow: the record of %d moves cannot be saved (%s); it is kept until "
                     "the program ends\n",
                     moves, qPrintable(result.NotSaved));
    }
    return result;
}

void TRecords::ForgetUnsaved() {
    Unsaved().clear();
}

} // namespace quarrow
